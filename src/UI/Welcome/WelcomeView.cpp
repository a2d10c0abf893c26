/*
 * Builds the walkthrough's view and window and ties the pages to the settings. The constructor
 * makes all pages and buttons once; showStep() then shows those that belong to the step in m_flow.
 * A button press goes through press() to go(), which switches the page, slides it in and decides
 * whether the lid has to be watched. What the hero shows is gathered in showHero(), so code that
 * changes the demo, the signal or the lid state ends there. The window holds one view at a time
 * and lets go of it when it closes.
 */
#include "UI/Welcome/WelcomeView.h"

#include "Core/Breaks/BreakPlan.h"
#include "Core/Display/LoginItem.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Faces/FaceSymbol.h"
#include "Core/Look/BrandColors.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Triggers/HotKeyCombo.h"
#include "Platform/LidPose.h"
#include "Platform/MotionPreference.h"
#include "Sources/DownloadsSource.h"
#include "UI/Kit/AnimationCurve.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/CapsuleButton.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Kit/IconBadge.h"
#include "UI/Kit/LaptopView.h"
#include "UI/Kit/SegmentedControl.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"
#include "UI/Welcome/WelcomeHero.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>
#include <limits>

namespace {

const QString s_autoStart = QStringLiteral("autoStart");
const QString s_lidStart = QStringLiteral("lidStart");
const QString s_lidThreshold = QString::fromLatin1(SettingKey::lidThreshold);

// Six capsules over the hero's top edge; the current one long and yellow.
class StepCapsules final : public QWidget
{
public:
    // Keeps a reference, so the flow has to outlive this widget. It is not told of changes either:
    // showStep() calls update() on it after the step has moved.
    StepCapsules(const WelcomeFlow &flow, QWidget *parent)
        : QWidget(parent)
        , m_flow(flow)
    {
        setFixedHeight(11);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        constexpr qreal Gap = 6, Height = 7, Current = 22;
        // One long capsule and five short ones with their gaps: 22 + 5 × (7 + 6) = 87. The row is
        // centred on that sum, which stays the same whichever capsule is long.
        const qreal total = Current + (WelcomeFlow::StepCount - 1) * (Height + Gap);
        qreal x = (width() - total) / 2;
        for (int i = 0; i < WelcomeFlow::StepCount; ++i) {
            const bool current = i == m_flow.step;
            const qreal w = current ? Current : Height;
            painter.setBrush(current ? Brand::yellow() : QColor(255, 255, 255, 77));
            painter.drawRoundedRect(QRectF(x, 4, w, Height), Height / 2, Height / 2);
            x += w + Gap;
        }
    }

private:
    const WelcomeFlow &m_flow;
};

// A rounded card on the control background with a thin separator border,
// or a yellow one while chosen.
class Card : public QWidget
{
public:
    using QWidget::QWidget;
    bool chosen = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = chosen ? 2 : 1;
        // A pen is centred on its outline, so the rectangle is pulled in by half the pen's width;
        // otherwise the outer half of the border would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setBrush(palette().color(QPalette::Base));
        QColor border = palette().color(QPalette::Mid);
        if (chosen)
            border = Brand::yellow();
        painter.setPen(QPen(border, width));
        painter.drawRoundedRect(r, 12, 12);
    }
};

// A demo tile: badge, title, a yellow border while its demo is chosen.
class Tile final : public QAbstractButton
{
public:
    Tile(ShowcaseDemo demo, QWidget *parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        // Exclusive among buttons with the same parent, so the tiles have to share one page widget
        // for a new choice to release the last.
        setAutoExclusive(true);
        setFixedHeight(42);
        setText(Showcase::title(demo));
        setAccessibleName(QObject::tr("Try the %1").arg(Showcase::title(demo)));
        auto *badge = new IconBadge(Showcase::symbol(demo), 26, this);
        // The badge is a child widget on top of the button; without this, clicks on it might not
        // reach the tile.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->move(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = isChecked() ? 2 : 1;
        const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setBrush(palette().color(QPalette::Base));
        painter.setPen(QPen(isChecked() ? Brand::yellow() : palette().color(QPalette::Mid), width));
        painter.drawRoundedRect(r, 12, 12);
        // The title shrinks to 0.8 of its size before it is cut.
        const QRectF room = QRectF(rect()).adjusted(8 + 26 + 8, 0, -8, 0);
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(13);
        // If the title takes 100 pixels and the room is 90, the size becomes int(11.7) = 11. It
        // never drops below 11; a title that is still too long is cut with an ellipsis in
        // drawText() below.
        if (QFontMetricsF(font).horizontalAdvance(text()) > room.width())
            font.setPixelSize(
                std::max(11,
                         int(13 * room.width() / QFontMetricsF(font).horizontalAdvance(text()))));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(room,
                         Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room.width()));
    }
};

// The small round swatch of a signal pill.
class Dot final : public QWidget
{
public:
    static constexpr int Side = 10;

    Dot(const QColor &colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        setFixedSize(Side, Side);
        // The dot lies on a pill button and leaves clicks to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

QLabel *heading(const QString &text, int pixels, QWidget *parent)
{
    QLabel *label = FormSection::plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    // Tells assistive technology that this label is a heading, which bold type alone does not.
    ControlAccessible::markHeading(label);
    return label;
}

} // namespace

bool WelcomeView::animates(const QProcessEnvironment &env)
{
    // The presence of either variable is enough to turn animation off, even if its value is empty.
    return !env.contains(QStringLiteral("XCTestConfigurationFilePath"))
           && !env.contains(QStringLiteral("VELMARCH_TEST_HOST"));
}

WelcomeView::~WelcomeView()
{
    // The poller is optional: it exists only if the lid is available and the service made one.
    if (m_lidPose)
        m_lidPose->stop();
}

std::optional<double> WelcomeView::lidAngle() const
{
    // A live reading wins. Until the poller has one, or without a poller, the fixed angle from the
    // services is used, and that may be empty too.
    if (m_lidPose && m_lidPose->angle())
        return m_lidPose->angle();
    return m_services.fixedLidAngle;
}

// The walkthrough's own poller runs only while the lid demo shows in a
// window that can be seen.
void WelcomeView::updateLidWatch()
{
    // Without a poller there is nothing to start or stop, but callers rely on this method to
    // refresh the hero, so that still happens.
    if (!m_lidPose) {
        showHero();
        return;
    }
    // windowHandle() is null until the window has a native counterpart, so it is tested before
    // isExposed() is called on it.
    const bool wanted = m_services.animates && m_flow.step == 1 && m_trying == ShowcaseDemo::Lid
                        && isVisible() && window()->windowHandle()
                        && window()->windowHandle()->isExposed();
    // Start and stop are called only when the wanted state differs from the running one, so this
    // method can be called after any change of page, demo or visibility.
    if (wanted && !m_lidPose->isRunning())
        m_lidPose->start(std::numeric_limits<double>::infinity());
    else if (!wanted && m_lidPose->isRunning())
        m_lidPose->stop();
    updateLidPast();
}

void WelcomeView::updateLidPast()
{
    double threshold = m_defaults.doubleValue(s_lidThreshold);
    if (!std::isfinite(threshold))
        threshold = 130;
    // The previous result is fed back in for the hysteresis: at a threshold of 130, a lid that was
    // past stays past at 127, while one coming from below does not count yet.
    m_lidPast = lidPastAfter(lidAngle(), threshold, m_lidPast);
    showHero();
}

void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateLidWatch();
    // m_appeared starts out true when nothing animates, so the entrance is skipped there.
    // Otherwise it plays on the first show only, not each time the window returns.
    if (!m_appeared)
        enter();
}

// The laptop rises 24 points into place and the intro's beats 14 points,
// one after the other, each fading in as it goes.
void WelcomeView::enter()
{
    // Hides the pieces behind opacity effects, then lets a single animation run through the
    // seconds and place them all. Each piece has its own curve and delay, which place() works out
    // from the shared time.
    m_appeared = true;
    struct Piece
    {
        QWidget *widget;
        AnimationCurve curve;
        double delay;
        int rise;
    };
    QList<Piece> pieces{{m_hero->laptop(), AnimationCurve::springy(0.7, 0.8), 0, 24}};
    // The cards follow the laptop at 0.15, 0.23 and 0.31 seconds.
    for (qsizetype i = 0; i < m_beats.size(); ++i)
        pieces.append({m_beats.at(i), AnimationCurve::springy(0.55, 0.8), 0.15 + 0.08 * i, 14});
    double total = 0;
    for (const Piece &piece : pieces) {
        // The animation lasts until the piece that settles last is done, which depends on delay
        // and curve together.
        total = std::max(total, piece.delay + piece.curve.durationSeconds());
        auto *effect = new QGraphicsOpacityEffect(piece.widget);
        effect->setOpacity(0);
        piece.widget->setGraphicsEffect(effect);
    }
    // The resting margin, read before place() starts to change it. Reading it later would make
    // each frame build on the one before.
    const int heroBottom = m_hero->layout()->contentsMargins().bottom();
    // Puts every piece where it belongs at a given time. It captures the list by value, because
    // the animation calls it long after enter() has returned.
    const auto place = [this, pieces, heroBottom](double seconds) {
        for (const Piece &piece : pieces) {
            // Time before a piece's delay counts as 0. Values above 1 are let through up to 1.2,
            // so a spring may overshoot in position, while the opacity is held at 1.
            const double at = std::clamp(piece.curve.progress(std::max(0.0, seconds - piece.delay)),
                                         0.0,
                                         1.2);
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(
                    piece.widget->graphicsEffect()))
                effect->setOpacity(std::min(at, 1.0));
            const int down = int(std::lround(piece.rise * (1 - at)));
            if (piece.widget == m_hero->laptop()) {
                QMargins margins = m_hero->layout()->contentsMargins();
                // The laptop sits under a stretch, so a smaller bottom margin lowers it: at the
                // start 30 - 24 leaves 6, and the margin grows back to 30 as the laptop rises.
                margins.setBottom(std::max(0, heroBottom - down));
                m_hero->layout()->setContentsMargins(margins);
            } else {
                // A card stays in place and only its contents move. At the start the padding is 28
                // above and 0 below, at the end 14 and 14; the sum doesn't change, so neither does
                // the card's height. An overshoot is ignored here.
                piece.widget->layout()->setContentsMargins(14,
                                                           14 + std::max(0, down),
                                                           14,
                                                           14 - std::clamp(down, 0, 14));
            }
        }
    };
    m_entrance = new QVariantAnimation(this);
    m_entrance->setStartValue(0.0);
    // The value runs from 0 to total over total seconds, so what valueChanged delivers is simply
    // the time elapsed.
    m_entrance->setEndValue(total);
    m_entrance->setDuration(int(total * 1000));
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [place](const QVariant &value) {
        place(value.toDouble());
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this, pieces, place, total] {
        // Settles every piece on its final place, then removes the effects, so the widgets are
        // painted directly again.
        place(total);
        for (const Piece &piece : pieces)
            piece.widget->setGraphicsEffect(nullptr);
    });
    // Sets the starting positions before the first frame, so the pieces don't flash up in their
    // final places.
    place(0);
    m_entrance->start();
}

bool WelcomeView::isEntering() const
{
    return m_entrance && m_entrance->state() == QAbstractAnimation::Running;
}

void WelcomeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The view no longer counts as visible here, so a running poller is stopped.
    updateLidWatch();
}

// The clock and the animation flag are read from m_services, not from the parameter, which has
// been moved from by then. This needs m_services to be initialised before m_clock, m_opened and
// m_appeared.
WelcomeView::WelcomeView(
    Defaults &defaults, Actions actions, bool lidAvailable, Services services, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_actions(std::move(actions))
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : m_systemClock)
    , m_opened(m_clock.now())
    , m_appeared(!m_services.animates)
{
    setFixedSize(Size);
    // Three states are kept apart: without the key the value stays empty and the extras page
    // offers the button to ask; otherwise it holds the earlier yes or no.
    if (m_defaults.contains(QString::fromLatin1(SettingKey::downloadsAllowed)))
        m_downloadsAllowed = m_defaults.boolValue(QString::fromLatin1(SettingKey::downloadsAllowed));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_hero = new WelcomeHero(m_defaults, m_clock, m_opened, this);
    m_hero->setReduceMotion(reducesMotion());
    m_hero->setFades(m_services.animates);
    m_progress = new StepCapsules(m_flow, m_hero);
    m_progress->setAccessibleName(WelcomeFlow::progressLabel(0));
    // Index 0 puts the capsules above the stretch in the hero's layout, so they stay at the top
    // while the laptop is pushed to the bottom.
    static_cast<QVBoxLayout *>(m_hero->layout())->insertWidget(0, m_progress, 0, Qt::AlignTop);
    layout->addWidget(m_hero);
    if (m_services.motion)
        connect(m_services.motion, &MotionPreference::reducedChanged, this, [this](bool reduced) {
            m_hero->setReduceMotion(reduced);
            // Reduced motion decides whether the intro cycles or stands still, so the demo has to
            // be started over as well.
            runDemo();
        });
    if (lidAvailable && m_services.makeLid) {
        m_lidPose = m_services.makeLid();
        if (m_lidPose)
            connect(m_lidPose.get(), &LidPose::angleChanged, this, &WelcomeView::updateLidPast);
    }
    m_demoTimer = new QTimer(this);
    // Each beat has its own length, so the timer fires once and is started again with the next
    // beat's time.
    m_demoTimer->setSingleShot(true);
    m_demoTimer->setTimerType(Qt::PreciseTimer);
    connect(m_demoTimer, &QTimer::timeout, this, [this] {
        // The remainder leads from the last beat back to the first: (2 + 1) % 3 is 0.
        m_demoBeat = (m_demoBeat + 1) % Showcase::demoCycle().size();
        m_flow.demo = Showcase::demoCycle().at(m_demoBeat).state;
        showHero();
        m_demoTimer->start(int(Showcase::demoCycle().at(m_demoBeat).seconds * 1000));
    });

    auto *page = new QWidget(this);
    m_pageSlot = page;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(32, 24, 32, 0);
    m_title = new QLabel(page);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    ControlAccessible::markHeading(m_title);
    pageLayout->addWidget(m_title);
    m_subtitle = FormSection::secondaryLabel(QString(), page);
    pageLayout->addWidget(m_subtitle);
    // A page's index in m_pages is its step number; go() and showStep() rely on this order. All
    // pages are built up front, so switching only changes which one is visible.
    for (int step = 0; step < WelcomeFlow::StepCount; ++step) {
        QWidget *content = step == 0   ? makeIntroPage()
                           : step == 1 ? makeShowcasePage(lidAvailable)
                           : step == 2 ? makeTriggerPage(lidAvailable)
                           : step == 3 ? makeFacesPage()
                           : step == 4 ? makeBreaksPage()
                                       : makeExtrasPage();
        content->setParent(page);
        m_pages.append(content);
        pageLayout->addWidget(content);
    }
    pageLayout->addStretch(1);
    layout->addWidget(page, 1);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(32, 16, 32, 16);
    barLayout->setSpacing(10);
    // Makes each button once and files it under its meaning. showStep() later hides or shows it,
    // so the order in which they are added here fixes their order on every step.
    const auto make = [&](WelcomeButton which) {
        QPushButton *button = nullptr;
        if (which == WelcomeButton::Skip) {
            button = new QPushButton(WelcomeFlow::label(which), bar);
            button->setFlat(true);
            button->setForegroundRole(QPalette::PlaceholderText);
        } else {
            const bool prominent = which == WelcomeButton::Continue || which == WelcomeButton::Done;
            button = new CapsuleButton(WelcomeFlow::label(which),
                                       prominent ? CapsuleButton::Prominence::Prominent
                                                 : CapsuleButton::Prominence::Quiet,
                                       bar);
        }
        connect(button, &QPushButton::clicked, this, [this, which] { press(which); });
        m_buttons.insert(which, button);
        return button;
    };
    barLayout->addWidget(make(WelcomeButton::Skip));
    barLayout->addStretch(1);
    for (WelcomeButton which : {WelcomeButton::Back,
                                WelcomeButton::ShowItNow,
                                WelcomeButton::Continue,
                                WelcomeButton::Done})
        barLayout->addWidget(make(which));
    layout->addWidget(bar);

    // Return and the keypad's Enter are separate keys in Qt, so each gets its own shortcut.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Asks for the default button when the key is pressed, so the same shortcut serves
            // every step.
            press(WelcomeFlow::defaultButton(m_flow.step));
        });
    }
    // Needs the trigger and breaks pages to exist, because it reaches for the rows of their
    // controls.
    showDependents();
    showStep();
}

void WelcomeView::go(int target)
{
    const int before = m_flow.step;
    m_flow.go(target);
    // A target beyond either end is clamped by the flow; with no change of step there is nothing
    // to slide.
    if (m_flow.step == before)
        return;
    QWidget *left = m_pages.at(before);
    // Taken before the page hides, as it last looked.
    const QPixmap picture = m_services.animates && left->isVisible() ? left->grab() : QPixmap();
    // Also taken before showStep(), so the picture can be laid exactly where the old page stood.
    const QRect place = left->geometry();
    showStep();
    slideIn(m_pages.at(m_flow.step), picture, place);
    // Entering or leaving the showcase page can start or stop the lid poller.
    updateLidWatch();
}

bool WelcomeView::reducesMotion() const
{
    // The leading :: picks the free function; without it the name would be looked up as this
    // method, which takes no argument.
    return ::reducesMotion(m_services.motion);
}

bool WelcomeView::isChangingPage() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

// The new page moves in from the side it lies on and fades in while a
// picture of the old one moves out to the other side and fades out; with
// less motion both only fade, and quicker.
void WelcomeView::slideIn(QWidget *page, const QPixmap &left, const QRect &leftPlace)
{
    if (!m_services.animates)
        return;
    // A picture left over from a slide that was cut short goes first, so quick clicks don't pile
    // up old pages.
    delete m_leaving;
    if (!left.isNull() && page->parentWidget()) {
        // The picture is placed by hand beside the pages and not added to their layout, so it can
        // move without pushing the new page away.
        auto *picture = new QLabel(page->parentWidget());
        picture->setPixmap(left);
        picture->setGeometry(leftPlace);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setGraphicsEffect(new QGraphicsOpacityEffect(picture));
        picture->show();
        picture->raise();
        m_leaving = picture;
    }
    if (!m_slide) {
        m_slide = new QVariantAnimation(this);
        m_slide->setStartValue(0.0);
        m_slide->setEndValue(1.0);
    }
    // The animation is reused, so the last slide is ended and its handlers are cut off first. They
    // captured another page and would go on changing it.
    m_slide->stop();
    m_slide->disconnect(this);
    const bool reduce = reducesMotion();
    const AnimationCurve curve = reduce ? AnimationCurve::easeInOut(0.2)
                                        : AnimationCurve::springy(0.5, 0.85);
    // Going forward, the new page starts 24 pixels to the right; going back, 24 to the left. With
    // reduced motion the offset is 0 and only the opacity changes.
    const int offset = reduce ? 0 : (m_flow.forward ? 24 : -24);
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0);
    page->setGraphicsEffect(effect);
    m_slide->setDuration(int(curve.durationSeconds() * 1000));
    connect(m_slide,
            &QVariantAnimation::valueChanged,
            this,
            [this, page, curve, offset, leftPlace](const QVariant &v) {
                // The animation delivers a share from 0 to 1; multiplied by the duration it
                // becomes the seconds that the curve expects.
                const double at = curve.progress(v.toDouble() * curve.durationSeconds());
                if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(page->graphicsEffect()))
                    e->setOpacity(std::clamp(at, 0.0, 1.0));
                const int dx = int(std::lround(offset * (1 - at)));
                // The layout decides the page's position, so the contents are shifted through
                // margins instead: a positive dx pads the left side, a negative one the right.
                page->setContentsMargins(std::max(0, dx), 0, std::max(0, -dx), 0);
                if (m_leaving) {
                    // The old page is gone by the time the new one settles.
                    const double out = std::clamp(2 * at, 0.0, 1.0);
                    // The old page fades at twice the pace: at a progress of 0.25 it is half
                    // faded, and from 0.5 on it can't be seen.
                    if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(
                            m_leaving->graphicsEffect()))
                        e->setOpacity(1 - out);
                    m_leaving->move(leftPlace.topLeft() - QPoint(int(std::lround(offset * out)), 0));
                }
            });
    connect(m_slide, &QVariantAnimation::finished, this, [this, page] {
        // Removes the effect and the margins, so the settled page is painted and laid out as if it
        // had never moved.
        page->setGraphicsEffect(nullptr);
        page->setContentsMargins(0, 0, 0, 0);
        delete m_leaving;
    });
    m_slide->start();
}

void WelcomeView::showHero()
{
    double threshold = m_defaults.doubleValue(s_lidThreshold);
    if (!std::isfinite(threshold))
        threshold = 130;
    // The hero compares this with its last state, so calling showHero() without a real change does
    // no harm. The fields follow the order in which State declares them.
    m_hero->setState(
        {m_flow.step, m_flow.demo, m_trying, m_signal, lidAngle(), threshold, m_lidPast});
    if (m_flow.step == 1 && m_trying == ShowcaseDemo::Lid) {
        // The gauge is only painted, so a screen reader learns its reading from the laptop's name
        // and description. They are set back when another demo or page takes over.
        m_hero->laptop()->setAccessibleName(tr("Lid angle"));
        m_hero->laptop()->setAccessibleDescription(
            Showcase::lidValue(lidAngle(), threshold, m_lidPast));
    } else {
        m_hero->laptop()->setAccessibleName(tr("A laptop showing the Velmarch display."));
        m_hero->laptop()->setAccessibleDescription(QString());
    }
}

// The intro's demo cycle: the clock, then work running, then work done,
// round and round while the intro shows. Still on its last state without
// animation.
void WelcomeView::runDemo()
{
    // Stopped first in every case, so leaving the intro or restarting it never leaves an earlier
    // beat pending.
    m_demoTimer->stop();
    if (m_flow.step != 0) {
        showHero();
        return;
    }
    if (!m_services.animates || reducesMotion()) {
        // State 2 is the finished build, shown without starting the timer.
        m_flow.demo = 2;
        showHero();
        return;
    }
    m_demoBeat = 0;
    m_flow.demo = Showcase::demoCycle().first().state;
    showHero();
    m_demoTimer->start(int(Showcase::demoCycle().first().seconds * 1000));
}

QPushButton *WelcomeView::button(WelcomeButton which) const
{
    QPushButton *button = m_buttons.value(which);
    // isHidden() tells whether the button itself was hidden by showStep(). isVisible() would also
    // be false while the window is not on screen, and every button would seem to be missing.
    return button && !button->isHidden() ? button : nullptr;
}

void WelcomeView::press(WelcomeButton which)
{
    // A press counts only if the current step offers that button, which also holds for the Return
    // shortcuts and for calls from code.
    if (!button(which))
        return;
    switch (which) {
    case WelcomeButton::Skip:
    case WelcomeButton::Done:
        if (m_actions.close)
            m_actions.close();
        return;
    case WelcomeButton::Back:
        go(m_flow.step - 1);
        return;
    case WelcomeButton::Continue:
        go(m_flow.step + 1);
        return;
    case WelcomeButton::ShowItNow:
        if (m_actions.showNow)
            m_actions.showNow();
        return;
    }
}

void WelcomeView::showStep()
{
    const int step = m_flow.step;
    m_title->setText(WelcomeFlow::title(step));
    m_subtitle->setText(WelcomeFlow::subtitle(step));
    // An empty subtitle is hidden, so the layout keeps no line free for it on the intro.
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i == step);
    m_progress->setAccessibleName(WelcomeFlow::progressLabel(step));
    m_progress->update();
    // The intro's headline is its own, centred, larger.
    m_title->setAlignment(step == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(24);
    m_title->setFont(titleFont);
    // Comes after the flow has its new step: it starts the cycle on the intro, stops it elsewhere,
    // and refreshes the hero either way.
    runDemo();
    const QList<WelcomeButton> shown = WelcomeFlow::leading(step) + WelcomeFlow::trailing(step);
    // Hides what this step doesn't offer and brings back what it does; the buttons are never
    // destroyed or made again.
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setHidden(!shown.contains(it.key()));
}

QWidget *WelcomeView::makeTriggerPage(bool lidAvailable)
{
    // Made without a parent; the constructor takes it over and adds it to the page slot, as it
    // does with every page.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    auto *idle = new FormSection(QString(), page);
    layout->addWidget(idle);
    m_autoStart = idle->addSwitch(tr("Start when I step away"), m_defaults, s_autoStart);
    m_idle = idle->addPicker(tr("After"));
    for (int minutes : {1, 2, 5, 10, 15, 30})
        m_idle->addItem(tr("%1 min idle").arg(minutes), minutes);
    // The items carry the bare number as data, so the setting is stored as an integer such as 5
    // and not as the text of the item.
    SettingsBinding::bindPicker(*m_idle,
                                m_defaults,
                                QStringLiteral("idleMinutes"),
                                Defaults::Type::Integer);
    m_battery = idle->addSwitch(tr("Also on battery"), m_defaults, QStringLiteral("alsoOnBattery"));
    idle->setFootnote(tr("It waits while a video or a call keeps the screen on."));
    if (lidAvailable) {
        auto *lid = new FormSection(QString(), page);
        layout->addWidget(lid);
        m_lid = lid->addSwitch(tr("Start when I tilt the lid back"), m_defaults, s_lidStart);
        // Stays unset when there is no lid to watch, and showDependents() tests for that before it
        // writes the note.
        m_lidNote = lid->footnote();
    }
    // The threshold matters twice: its value appears in the note, and a new one may change whether
    // the lid counts as past. updateLidPast() refreshes the hero as well.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_autoStart || key == s_lidThreshold)
            showDependents();
        if (key == s_lidThreshold)
            updateLidPast();
    });
    return page;
}

QWidget *WelcomeView::makeBreaksPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    auto *section = new FormSection(QString(), page);
    layout->addWidget(section);
    m_breaks = section->addSwitch(tr("Remind me to take eye breaks"),
                                  m_defaults,
                                  QString::fromLatin1(SettingKey::breaksOn));
    m_stretch = section->addSwitch(tr("Stretch breaks too"),
                                   m_defaults,
                                   QString::fromLatin1(SettingKey::stretchOn));
    section->setFootnote(PlatformTexts::welcomeBreaksFootnote(QLocale()));
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        // The stretch switch can only be used while breaks are on, so a change made elsewhere has
        // to reach its row too.
        if (key == QLatin1String(SettingKey::breaksOn))
            showDependents();
    });
    return page;
}

void WelcomeView::showDependents()
{
    // Enables whole rows rather than the controls alone, so a label greys out together with its
    // control. The stored values are left as they are.
    const bool idleOn = m_defaults.boolValue(s_autoStart);
    FormSection::rowOf(m_idle)->setEnabled(idleOn);
    FormSection::rowOf(m_battery)->setEnabled(idleOn);
    FormSection::rowOf(m_stretch)->setEnabled(
        m_defaults.boolValue(QString::fromLatin1(SettingKey::breaksOn)));
    if (m_lidNote) {
        // Whole degrees: the fraction is dropped, and a value that is not a
        // finite number shows the default angle.
        double threshold = m_defaults.doubleValue(s_lidThreshold);
        // Guards the cast to qint64 below, which is undefined for NaN and for values that don't
        // fit. 129.7 is shown as 129.
        if (!std::isfinite(threshold) || std::abs(threshold) > 1e6)
            threshold = 130;
        m_lidNote->setText(tr("Past %1°, a little further back than you usually work. Change the "
                              "angle in Settings.")
                               .arg(qint64(std::trunc(threshold))));
        m_lidNote->show();
    }
}

QWidget *WelcomeView::makeIntroPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(18);
    QLabel *paragraph = FormSection::secondaryLabel(PlatformTexts::welcomeIntro, page);
    paragraph->setWordWrap(true);
    paragraph->setAlignment(Qt::AlignHCenter);
    layout->addWidget(paragraph);

    // Read once while the page is built, so the text shows the shortcut that was set when the
    // walkthrough opened.
    const QString hotKey = HotKeyCombo::read(m_defaults).label();
    struct Beat
    {
        const char *symbol;
        QString title;
        QString body;
    };
    const Beat beats[] = {
        {"figure.walk", tr("Step away"), tr("It starts by itself, or press %1.").arg(hotKey)},
        {"eye.fill",
         tr("Glance over"),
         tr("The whole screen changes colour when work is done or needs you.")},
        {"keyboard.fill", tr("Come back"), tr("Press any key or click to get back to work.")},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (const Beat &beat : beats) {
        auto *card = new Card(page);
        auto *cardLayout = new QVBoxLayout(card);
        // enter() ends on the same 14 on every side. If this padding changes, the numbers there
        // have to change with it, or the cards will jump at the entrance.
        cardLayout->setContentsMargins(14, 14, 14, 14);
        cardLayout->setSpacing(7);
        cardLayout->addWidget(new IconBadge(QString::fromLatin1(beat.symbol), 34, card),
                              0,
                              Qt::AlignHCenter);
        QLabel *title = heading(beat.title, 14, card);
        title->setAlignment(Qt::AlignHCenter);
        cardLayout->addWidget(title);
        QLabel *body = FormSection::secondaryLabel(beat.body, card);
        body->setWordWrap(true);
        body->setAlignment(Qt::AlignHCenter);
        cardLayout->addWidget(body);
        cardLayout->addStretch(1);
        // Gives the card's title and text to a screen reader as one phrase, such as "Come back.
        // Press any key or click to get back to work."
        card->setAccessibleName(beat.title + QStringLiteral(". ") + beat.body);
        m_beatBodies.append(body);
        // Kept in display order, because enter() derives each card's delay from its index.
        m_beats.append(card);
        row->addWidget(card, 1);
    }
    layout->addLayout(row);
    return page;
}

QWidget *WelcomeView::makeShowcasePage(bool lidAvailable)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(12);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (ShowcaseDemo demo : Showcase::available(lidAvailable)) {
        auto *tile = new Tile(demo, page);
        tile->setChecked(demo == m_trying);
        connect(tile, &QAbstractButton::clicked, this, [this, demo] {
            // A click on the chosen tile does nothing, so its block isn't built anew for no
            // reason.
            if (m_trying == demo)
                return;
            m_trying = demo;
            showDemoBlock();
            // Both paths of this method end in showHero(), so the hero follows the new choice even
            // for demos that don't use the lid.
            updateLidWatch();
        });
        m_tiles.insert(int(demo), tile);
        tiles->addWidget(tile, 1);
    }
    layout->addLayout(tiles);
    m_demoSlot = new QWidget(page);
    // Keeps the slot from collapsing below 62 pixels for demos with a short block.
    m_demoSlot->setMinimumHeight(62);
    new QVBoxLayout(m_demoSlot);
    m_demoSlot->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_demoSlot);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        // The style and the face lists decide whether the flip demo offers its button, and the
        // break length appears in the curtain's sentence. The other demos don't depend on these
        // keys and keep their block.
        if (key == SettingKey::style(Face::DigitalClock)
            || key == QLatin1String(SettingKey::faceOrder)
            || key == QLatin1String(SettingKey::facesOn)
            || key == QLatin1String(SettingKey::breakSeconds))
            if (m_trying == ShowcaseDemo::Flip || m_trying == ShowcaseDemo::Curtain)
                showDemoBlock();
    });
    showDemoBlock();
    return page;
}

// The sentence and the control of the chosen demo.
void WelcomeView::showDemoBlock()
{
    // A new block for each demo: nothing of the last one stays behind.
    if (m_demoBlock) {
        // Hidden at once, because deleteLater() waits for the event loop and both blocks would
        // share the slot until then. Deleting directly isn't possible: a button inside the block
        // may be the one whose click led here.
        m_demoBlock->hide();
        m_demoBlock->deleteLater();
    }
    m_demoBlock = new QWidget(m_demoSlot);
    auto *row = new QHBoxLayout(m_demoBlock);
    row->setContentsMargins(0, 0, 0, 0);
    m_demoSlot->layout()->addWidget(m_demoBlock);
    const auto sentence = [this](const QString &text) {
        QLabel *label = FormSection::secondaryLabel(text, m_demoBlock);
        label->setWordWrap(true);
        return label;
    };
    auto *box = static_cast<QHBoxLayout *>(row);
    box->setSpacing(16);
    switch (m_trying) {
    case ShowcaseDemo::Flip: {
        box->addWidget(sentence(tr("A card falls each second, as it will on your display. Swipe up "
                                   "or down there for the other seven looks.")),
                       1);
        // All three must hold: the flip style is chosen, there is a face list, and the digital
        // clock is switched on in it. A flip style on a face that is off still offers the button.
        const bool yours = m_defaults.string(SettingKey::style(Face::DigitalClock))
                               == QLatin1String("flip")
                           && m_services.faces
                           && m_services.faces->list().on.contains(Face::DigitalClock);
        if (yours) {
            auto *label = new QLabel(tr("✓ Your clock"), m_demoBlock);
            QPalette green = label->palette();
            green.setColor(QPalette::WindowText, QColor(52, 199, 89));
            label->setPalette(green);
            box->addWidget(label);
        } else {
            auto *use = new CapsuleButton(tr("Use the Flip Clock"),
                                          CapsuleButton::Prominence::Quiet,
                                          m_demoBlock);
            connect(use, &QPushButton::clicked, this, [this] {
                // Sets the style and also turns the face on, since either alone would not make it
                // the user's clock. The block is then rebuilt and finds both in place.
                m_defaults.setString(SettingKey::style(Face::DigitalClock), QStringLiteral("flip"));
                if (m_services.faces)
                    m_services.faces->set(Face::DigitalClock, true);
                showDemoBlock();
            });
            use->setEnabled(m_services.faces != nullptr);
            box->addWidget(use);
        }
        break;
    }
    case ShowcaseDemo::Lid: {
        double threshold = m_defaults.doubleValue(s_lidThreshold);
        // Same limits as in showDependents(), so the note and this sentence name the same number
        // of degrees.
        if (!std::isfinite(threshold) || std::abs(threshold) > 1e6)
            threshold = 130;
        box->addWidget(sentence(tr("Tilt the lid back past %1° and the display comes up by itself. "
                                   "Tilt it forward to try again.")
                                    .arg(qint64(std::trunc(threshold)))),
                       1);
        auto *start = FormSection::makeSwitch(m_demoBlock);
        start->setText(tr("Start this way"));
        start->setAccessibleName(tr("Start this way"));
        // Bound to the same key as the switch on the trigger page, so both stand for one setting.
        SettingsBinding::bindSwitch(*start, m_defaults, s_lidStart);
        box->addWidget(new QLabel(tr("Start this way"), m_demoBlock));
        box->addWidget(start);
        break;
    }
    case ShowcaseDemo::Signal: {
        auto *column = new QVBoxLayout;
        column->setSpacing(10);
        auto *pills = new QHBoxLayout;
        pills->setSpacing(8);
        struct Pill
        {
            QString text;
            JobState state;
            FoleySound sound;
        };
        const Pill list[] = {
            {tr("Build done"), JobState::Done, FoleySound::done},
            {tr("Claude needs you"), JobState::NeedsYou, FoleySound::needsYou},
            {tr("Tests failed"), JobState::Failed, FoleySound::failed},
        };
        for (const Pill &pill : list) {
            // Room at the front for the dot in the state's colour.
            auto *button = new CapsuleButton(QStringLiteral("\u2002\u2002") + pill.text,
                                             CapsuleButton::Prominence::Quiet,
                                             m_demoBlock);
            // A state without colours gets no dot; the pill keeps the space in front of its text.
            if (const auto tint = colors(Showcase::tint(pill.state), false)) {
                auto *dot = new Dot(tint->background.toColor(), button);
                // The dot is placed by hand from the size hint, because the button has not been
                // laid out yet and has no final height.
                dot->move(CapsuleButton::PillMetrics.horizontalPadding - 2,
                          (button->sizeHint().height() - Dot::Side) / 2);
            }
            // Leaves out the padding spaces, which belong only to the drawn text.
            button->setAccessibleName(pill.text);
            // Takes the pill by value, as the array it comes from is gone when this method
            // returns.
            connect(button, &QPushButton::clicked, this, [this, pill] {
                // The signal is remembered, so it is still shown after another demo has been tried
                // in between. The sound comes after the picture and only if a player was provided.
                m_signal = pill.state;
                showHero();
                if (m_services.previewSound)
                    m_services.previewSound(pill.sound);
            });
            pills->addWidget(button);
        }
        pills->addStretch(1);
        column->addLayout(pills);
        auto *style = new QHBoxLayout;
        style->addWidget(new QLabel(tr("Show it as"), m_demoBlock));
        auto *picker = new SegmentedControl(m_demoBlock);
        picker->setAccessibleName(tr("Show it as"));
        picker->addSegment(tr("Whole screen"), QStringLiteral("flood"));
        picker->addSegment(tr("Edge glow"), QStringLiteral("halo"));
        SettingsBinding::bindSegments(*picker, m_defaults, QString::fromLatin1(SettingKey::signal));
        style->addWidget(picker);
        style->addStretch(1);
        column->addLayout(style);
        box->addLayout(column, 1);
        break;
    }
    case ShowcaseDemo::Curtain: {
        double seconds = BreakPlan::read(m_defaults).length;
        // Keeps the cast below within range; a length that makes no sense is shown as 20 seconds.
        if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e6)
            seconds = 20;
        box->addWidget(sentence(tr("The real curtain, over every screen, for %1 seconds. Esc ends "
                                   "it, and it doesn't count as a break.")
                                    .arg(qint64(std::trunc(seconds)))),
                       1);
        auto *tryBreak = new CapsuleButton(tr("Try a Break"),
                                           CapsuleButton::Prominence::Quiet,
                                           m_demoBlock);
        // An empty function turns the button off, so it never looks usable without a break to
        // start.
        tryBreak->setEnabled(bool(m_services.tryBreak));
        connect(tryBreak, &QPushButton::clicked, this, [this] {
            if (m_services.tryBreak)
                m_services.tryBreak();
        });
        box->addWidget(tryBreak);
        break;
    }
    }
}

QWidget *WelcomeView::makeFacesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(14);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // Without a face list the grid stays empty and showFaceSwitches(), which uses the list
    // unchecked, is neither called nor connected.
    if (m_services.faces) {
        int index = 0;
        for (Face face : m_services.faces->list().order) {
            auto *tile = new Card(page);
            tile->setFixedHeight(40);
            auto *row = new QHBoxLayout(tile);
            row->setContentsMargins(8, 0, 8, 0);
            row->setSpacing(8);
            row->addWidget(new IconBadge(symbol(face), 24, tile));
            QLabel *name = FormSection::plainLabel(title(face), tile);
            row->addWidget(name, 1);
            BrandSwitch *toggle = FormSection::makeSwitch(tile);
            toggle->setAccessibleName(title(face));
            connect(toggle, &QAbstractButton::toggled, this, [this, face](bool on) {
                // toggled also fires when showFaceSwitches() sets a switch from code; m_syncing
                // keeps that from being written back to the list.
                if (m_syncing)
                    return;
                // Writes only a real difference, then reads the list back. If the list did not
                // take the change, the switch returns to what the list says.
                if (m_services.faces->list().on.contains(face) != on)
                    m_services.faces->set(face, on);
                showFaceSwitches();
            });
            row->addWidget(toggle);
            m_faceSwitches.insert(int(face), toggle);
            // Three tiles to a row: index 4 lands in row 1, column 1.
            grid->addWidget(tile, index / 3, index % 3);
            ++index;
        }
        connect(m_services.faces, &FaceListModel::changed, this, &WelcomeView::showFaceSwitches);
        showFaceSwitches();
    }
    layout->addLayout(grid);
    QLabel *note = FormSection::secondaryLabel(PlatformTexts::welcomeCalendarNote, page);
    note->setWordWrap(true);
    layout->addWidget(note);
    return page;
}

// Brings every switch in line with the list, after a click here as well as after a change made
// elsewhere.
void WelcomeView::showFaceSwitches()
{
    const FaceList &list = m_services.faces->list();
    const QList<Face> enabled = list.enabled();
    for (auto it = m_faceSwitches.begin(); it != m_faceSwitches.end(); ++it) {
        const Face face = Face(it.key());
        // The switch's knob follows its toggled signal; only our handler waits.
        const QScopedValueRollback syncing(m_syncing, true);
        // Fires toggled if the state changes, but our own handler returns early while m_syncing is
        // set. The rollback restores the flag at the end of each round.
        it.value()->setChecked(list.on.contains(face));
        // The only face that is on stays on.
        it.value()->setEnabled(
            !(enabled.size() == 1 && enabled.first() == face && list.on.contains(face)));
    }
}

QWidget *WelcomeView::makeExtrasPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);

    auto *downloads = new FormSection(QString(), page);
    layout->addWidget(downloads);
    auto *row = new QWidget(downloads);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(FormSection::plainLabel(tr("Show download progress"), row));
    m_downloadsNote = FormSection::secondaryLabel(QString(), row);
    m_downloadsNote->setWordWrap(true);
    texts->addWidget(m_downloadsNote);
    rowLayout->addLayout(texts, 1);
    m_downloadsStatus = FormSection::secondaryLabel(QString(), row);
    rowLayout->addWidget(m_downloadsStatus);
    m_downloadsButton = new CapsuleButton(tr("Allow Access…"),
                                          CapsuleButton::Prominence::Quiet,
                                          row);
    m_downloadsButton->setEnabled(bool(m_services.askDownloads));
    connect(m_downloadsButton, &QPushButton::clicked, this, [this] {
        if (!m_services.askDownloads)
            return;
        // The answer replaces the empty value, so showDownloads() swaps the button for a status
        // text.
        m_downloadsAllowed = m_services.askDownloads();
        showDownloads();
    });
    rowLayout->addWidget(m_downloadsButton);
    downloads->addRow(row);
    showDownloads();

    auto *login = new FormSection(QString(), page);
    layout->addWidget(login);
    m_login = login->addSwitch(tr("Launch at Login"));
    m_loginProblem = login->footnote();
    if (m_services.loginItem) {
        // Shows what the login item reports and not what was clicked. It is copied into the
        // handler below and captures only this, so it can be called after the page is built.
        const auto showLogin = [this] {
            // Keeps setChecked() from running the handler below, which would call set() again with
            // the value just read.
            const QScopedValueRollback syncing(m_syncing, true);
            m_login->setChecked(m_services.loginItem->isEnabled());
            const std::optional<QString> &problem = m_services.loginItem->problem();
            m_loginProblem->setText(problem.value_or(QString()));
            m_loginProblem->setVisible(problem.has_value());
        };
        connect(m_login, &QAbstractButton::toggled, this, [this, showLogin](bool on) {
            if (m_syncing)
                return;
            // The state is read back right after the request: if it was not carried out, the
            // switch returns to its old position and the problem, if there is one, appears
            // beneath.
            m_services.loginItem->set(on);
            showLogin();
        });
        showLogin();
    } else {
        // Without a login item the row stays visible but can't be used.
        FormSection::rowOf(m_login)->setEnabled(false);
    }

    auto *agents = new FormSection(QString(), page);
    layout->addWidget(agents);
    auto *agentRow = new QWidget(agents);
    auto *agentLayout = new QHBoxLayout(agentRow);
    agentLayout->setContentsMargins(0, 0, 0, 0);
    auto *agentTexts = new QVBoxLayout;
    agentTexts->addWidget(FormSection::plainLabel(tr("Terminal and Claude Code"), agentRow));
    QLabel *agentNote = FormSection::secondaryLabel(
        tr("Settings › Integrations installs the velmarch command and adds Claude Code hooks, so "
           "their jobs show on the display."),
        agentRow);
    agentNote->setWordWrap(true);
    agentTexts->addWidget(agentNote);
    agentLayout->addLayout(agentTexts, 1);
    m_openSettings = new CapsuleButton(tr("Open Settings…"),
                                       CapsuleButton::Prominence::Quiet,
                                       agentRow);
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        if (m_actions.openSettings)
            m_actions.openSettings();
    });
    agentLayout->addWidget(m_openSettings);
    agents->addRow(agentRow);
    return page;
}

void WelcomeView::showDownloads()
{
    const QString folder = m_services.downloadsFolder.isEmpty() ? DownloadsSource::folder()
                                                                : m_services.downloadsFolder;
    // The folder is looked up only after a refusal, to tell a folder that isn't there from one
    // that may not be read. An empty value doesn't equal false, so an unasked question never
    // counts as missing.
    const bool missing = m_downloadsAllowed == false && !QDir(folder).exists();
    // True both before the question and after a yes, so these two cases share the general note.
    if (m_downloadsAllowed != false)
        m_downloadsNote->setText(PlatformTexts::welcomeDownloadsNote);
    else if (missing)
        m_downloadsNote->setText(PlatformTexts::welcomeDownloadsMissing.arg(folder));
    else
        m_downloadsNote->setText(PlatformTexts::welcomeDownloadsRefused);
    // The button and the status take turns: the button while the question is open, the status once
    // there is an answer. The text set below for an open question is therefore not seen.
    m_downloadsButton->setVisible(!m_downloadsAllowed.has_value());
    m_downloadsStatus->setVisible(m_downloadsAllowed.has_value());
    QPalette palette = m_downloadsStatus->palette();
    if (m_downloadsAllowed == true) {
        m_downloadsStatus->setText(tr("✓ Allowed"));
        palette.setColor(QPalette::WindowText, QColor(52, 199, 89));
    } else {
        m_downloadsStatus->setText(missing ? PlatformTexts::downloadsMissingStatus
                                           : tr("Not allowed"));
        // Takes the note's colours, so no green from an earlier yes is left behind.
        palette = m_downloadsNote->palette();
    }
    m_downloadsStatus->setPalette(palette);
}

WelcomeWindow::WelcomeWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Welcome to Velmarch"));
    // The same fixed size as the view, and the layout has no margins, so the view fills the window
    // exactly.
    setFixedSize(WelcomeView::Size);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void WelcomeWindow::setContent(WelcomeView *view)
{
    // Deleted later: closing usually starts from a button inside the view.
    if (m_view) {
        // Hidden at once, so it is off the screen and its hideEvent() has stopped the lid poller
        // before the event loop deletes it.
        m_view->hide();
        m_view->deleteLater();
    }
    // Null is allowed and leaves the window empty. Otherwise the layout makes the view a child of
    // the window, which then owns it.
    m_view = view;
    if (m_view)
        layout()->addWidget(m_view);
}

void WelcomeWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through closeEvent(), so Escape cleans up and reports just as the title bar's close
        // button does.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // If the close was refused the window stays open, so its view must stay too.
    if (!event->isAccepted())
        return;
    // The view is detached before the signal goes out, so whoever handles closed() finds the
    // window already empty and may fill it again.
    setContent(nullptr);
    emit closed();
}
