/*
 * Shows one face on a miniature laptop screen and runs the controls beneath it. sync() is the
 * centre: it derives the face, the night state and the theme from the selection and the settings,
 * then refreshes the controls. Whatever may move the selection from inside goes through edit(),
 * which syncs and tells the owner only if it really moved. paintScreen() draws the result, and
 * schedule() sets one timer for whichever part must be redrawn soonest.
 */
#include "UI/Preview/StudioPreview.h"

#include "Core/Faces/FaceListModel.h"
#include "Core/Look/BrandColors.h"
#include "Core/Look/NightMode.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/RedrawTimer.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Owl/MascotCorner.h"
#include "UI/Kit/AnimationCurve.h"
#include "UI/Kit/LaptopView.h"
#include "UI/Kit/NightStage.h"
#include "UI/Panels/Glass.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

constexpr qreal CardRadius = 14;
constexpr int CapsuleHeight = 30;
const AnimationCurve s_fade = AnimationCurve::easeInOut(StudioPreview::FadeSeconds);

// A symbol in a 22-point square that all takes clicks; faint while disabled.
class SymbolButton final : public QAbstractButton
{
public:
    SymbolButton(const QString &label, QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        // The button shows only a symbol, so this label is all a screen reader has. The night
        // button starts with an empty one and gets its text in sync().
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // The Tab key can reach the button, but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

    void setSymbol(const QString &symbol, const QColor &tint)
    {
        m_symbol = symbol;
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.3);
        // Centres the symbol: 5 + 12 + 5 fills the 22 pixels of the button.
        Symbols::draw(painter, QRectF(5, 5, 12, 12), m_symbol, m_tint);
    }

private:
    QString m_symbol;
    QColor m_tint = QColor(255, 255, 255, 230);
};

// The glass capsule under the laptop.
class Capsule final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height as radius makes the ends semicircles: a capsule 30 high is inset to 29
        // and gets 14.5.
        shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
        Glass::paint(painter, shape, Glass::Backing::Translucent);
    }
};

class Divider final : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(255, 255, 255, 77));
    }
};

// The settings whose change may move the selection. onDefaultChanged() hands these to followKey();
// other keys only cause a sync.
bool isFollowedKey(const QString &key)
{
    return key == QLatin1String(SettingKey::worldCities)
           || key == SettingKey::style(Face::DigitalClock)
           || key == SettingKey::style(Face::AnalogClock)
           || key == SettingKey::style(Face::NowPlaying)
           || key == SettingKey::style(Face::WorldClocks)
           || key == SettingKey::style(Face::Calendar);
}

} // namespace

StudioPreview::StudioPreview(qreal laptopWidth,
                             Services services,
                             StudioSelection &selection,
                             QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_selection(selection)
    // The timer only reads the clock.
    , m_timer(new RedrawTimer(const_cast<Clock &>(m_services.clock), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The baseline for onFacesChanged(), so that faces already on at the start do not count as
    // newly switched on.
    m_lastOn = m_services.faces.list().on;
    if (m_services.power && m_services.reselection)
        m_backdrop = std::make_unique<BackdropView>(m_services.defaults,
                                                    *m_services.power,
                                                    *m_services.reselection);
    m_corner = std::make_unique<MascotCorner>(m_services.jobs,
                                              m_services.defaults,
                                              [](Face, const std::optional<QString> &) {
                                                  return false;
                                              });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 12);
    layout->setSpacing(10);
    m_laptop = new LaptopView(
        laptopWidth,
        [this](QPainter &painter, const QRectF &bounds) { paintScreen(painter, bounds); },
        this);
    m_laptop->setAccessibleName(QString());
    layout->addWidget(m_laptop, 0, Qt::AlignHCenter);

    auto *capsule = new Capsule(this);
    capsule->setFixedHeight(CapsuleHeight);
    auto *row = new QHBoxLayout(capsule);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(14);
    auto *previous = new SymbolButton(tr("Previous face"), capsule);
    previous->setSymbol(QStringLiteral("chevron.left"), QColor(255, 255, 255, 230));
    m_previous = previous;
    m_title = new QLabel(capsule);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumWidth(100);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 230));
    m_title->setPalette(titlePalette);
    auto *next = new SymbolButton(tr("Next face"), capsule);
    next->setSymbol(QStringLiteral("chevron.right"), QColor(255, 255, 255, 230));
    m_next = next;
    m_night = new SymbolButton(QString(), capsule);
    row->addWidget(m_previous);
    row->addWidget(m_title);
    row->addWidget(m_next);
    row->addWidget(new Divider(capsule));
    row->addWidget(m_night);
    layout->addWidget(capsule, 0, Qt::AlignHCenter);

    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        edit([this] { m_selection.step(m_services.faces.list(), -1); });
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        edit([this] { m_selection.step(m_services.faces.list(), +1); });
    });
    connect(m_night, &QAbstractButton::clicked, this, [this] {
        edit([this] { m_selection.toggleNight(configuredNight()); });
    });
    connect(&m_services.defaults, &Defaults::changed, this, &StudioPreview::onDefaultChanged);
    connect(&m_services.faces, &FaceListModel::changed, this, &StudioPreview::onFacesChanged);
    // Passing time can turn day into night, so a boundary runs the whole sync. A frame only
    // repaints. Both end in schedule(), which asks for the next wake-up.
    connect(m_timer, &RedrawTimer::boundaryDue, this, &StudioPreview::sync);
    connect(m_timer, &RedrawTimer::frameDue, this, [this] {
        m_laptop->update();
        schedule();
    });
    if (m_backdrop)
        connect(m_backdrop.get(), &BackdropView::changed, m_laptop, qOverload<>(&QWidget::update));
    // Must come last: sync() uses the laptop, the controls, the corner and the timer made above.
    // It also builds the first face.
    sync();
}

StudioPreview::~StudioPreview() = default;

// What the settings and the clock say, before the selection has its say. sync() and the night
// button both pass this to the selection, which decides what is shown.
bool StudioPreview::configuredNight() const
{
    const Defaults &defaults = m_services.defaults;
    return isNight(nightMode(defaults),
                   m_services.clock.now(),
                   weatherPlace(defaults),
                   nightHours(defaults),
                   QTimeZone::systemTimeZone());
}

// True only while an old face is still held and the fade has time left: 0.2 seconds after the
// start it holds, at 0.35 it no longer does.
bool StudioPreview::isFading() const
{
    return m_outgoing && m_fadeStart
           && secondsBetween(*m_fadeStart, m_services.motion()) < s_fade.durationSeconds();
}

void StudioPreview::setWindowVisible(bool visible)
{
    if (m_windowVisible == visible)
        return;
    m_windowVisible = visible;
    // The backdrop counts as visible only when the owner's window and this widget both are.
    // showEvent() covers the case where the widget appears second.
    if (m_backdrop)
        m_backdrop->setVisible(visible && isVisible());
    m_laptop->update();
    schedule();
}

void StudioPreview::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    // Kept as well as passed on, because rebuildFace() gives it to each face built later.
    m_reduceMotion = reduce;
    if (m_face)
        m_face->setReduceMotion(reduce);
    if (m_backdrop)
        m_backdrop->setReduceMotion(reduce);
    m_corner->setReduceMotion(reduce);
    m_laptop->update();
    schedule();
}

// Runs a change on the owner's selection and compares it with a copy taken before. An unchanged
// selection causes no sync and no signal. Syncing comes before the signal, so listeners find the
// preview already showing the new selection.
void StudioPreview::edit(const std::function<void()> &change)
{
    const StudioSelection before = m_selection;
    change();
    if (m_selection == before)
        return;
    sync();
    emit selectionEdited();
}

void StudioPreview::onDefaultChanged(const QString &key)
{
    // Only these keys can move the selection, so only they go through edit() and may reach the
    // owner as a signal.
    if (isFollowedKey(key)) {
        edit([this, &key] { m_selection.followKey(m_services.faces.list(), key); });
        return;
    }
    // The palette, the night decision and the faces' own keys all show in
    // the next drawing; the faces redraw themselves on their keys.
    sync();
}

void StudioPreview::onFacesChanged()
{
    // The stored set is replaced before edit() runs, so a further change of the list is compared
    // with the new set, not the old one.
    const QSet<Face> before = std::exchange(m_lastOn, m_services.faces.list().on);
    // Only a face switched on brings itself into view.
    if (m_lastOn != before)
        edit([this, &before] { m_selection.followOnSet(m_services.faces.list(), before); });
    // Runs even when the selection stayed put, since the list also decides which step buttons are
    // enabled.
    sync();
}

void StudioPreview::sync()
{
    const FaceList &faces = m_services.faces.list();
    const Face face = m_selection.shown(faces);
    // Rebuilding only for a different face matters: sync() also runs for palette and time changes,
    // and each rebuild starts a cross-fade.
    if (!m_face || face != m_shown)
        rebuildFace(face);
    m_shown = face;
    m_corner->setFace(face);

    const bool configured = configuredNight();
    const bool night = m_selection.night(configured);
    // The theme depends on the night state, so that has to be settled first.
    m_theme = StudioSelection::theme(m_services.defaults.string(SettingKey::theme),
                                     m_services.defaults.string(SettingKey::customAccent),
                                     night);
    if (m_backdrop)
        m_backdrop->setNight(night);

    m_title->setText(title(face));
    m_previous->setEnabled(m_selection.canStepBack(faces));
    m_next->setEnabled(m_selection.canStepForward(faces));
    // The cast holds because the constructor makes this button a SymbolButton; the member is typed
    // by its base class.
    static_cast<SymbolButton *>(m_night)->setSymbol(night ? QStringLiteral("moon.fill")
                                                          : QStringLiteral("sun.max.fill"),
                                                    night ? Brand::yellow()
                                                          : QColor(255, 255, 255, 217));
    // The symbol shows the present state, while the label names what a click will do: at night a
    // moon, with "Preview by day".
    const QString nightLabel = night ? tr("Preview by day") : tr("Preview at night");
    m_night->setAccessibleName(nightLabel);
    m_night->setToolTip(nightLabel);
    m_laptop->setAccessibleName(StudioSelection::accessibleLabel(face, m_theme));
    m_laptop->update();
    schedule();
}

void StudioPreview::rebuildFace(Face face)
{
    FaceView::Context context = m_services.faceContext ? m_services.faceContext()
                                                       : FaceView::Context{m_services.jobs};
    // Set for either kind of context, so the face reads the same settings as the preview.
    context.defaults = &m_services.defaults;
    auto view = std::make_unique<FaceView>(face,
                                           std::nullopt,
                                           context,
                                           m_services.defaults,
                                           m_services.clock);
    view->setReduceMotion(m_reduceMotion);
    // A change in the face may also bring its next redraw forward, so the timer is set again along
    // with the repaint.
    connect(view.get(), &FaceView::changed, this, [this] {
        m_laptop->update();
        schedule();
    });
    // The old face fades out while the new one fades in; the first face
    // simply appears.
    m_outgoing = std::move(m_face);
    // Switching again during a fade discards the older outgoing face. The one that was fading in
    // becomes the outgoing one, and the fade starts over from now.
    m_fadeStart = m_outgoing ? std::optional(m_services.motion()) : std::nullopt;
    m_face = std::move(view);
}

void StudioPreview::paintScreen(QPainter &painter, const QRectF &bounds) const
{
    // The faces lay themselves out on the miniature's own screen.
    painter.save();
    // Faces draw in units of the full 416 by 260 screen. Bounds of 208 by 130 scale both axes by
    // 0.5.
    painter.scale(bounds.width() / ScreenSize.width(), bounds.height() / ScreenSize.height());
    const QRectF screen(QPointF(), ScreenSize);
    Environment env;
    env.theme = m_theme;
    env.isCurrentFace = m_windowVisible;
    env = env.at(m_services.clock.now());
    painter.fillRect(screen, m_theme.background.toColor());
    if (m_backdrop)
        m_backdrop->paint(painter, screen, env);
    Environment faceEnv = env;
    // Only the faces are told to leave room for the owl; the backdrop and the corner get the
    // environment without that area.
    if (m_corner->isShown())
        faceEnv.keepClear = MascotCorner::owlRect(screen, m_corner->place());

    double in = 1;
    // The two opacities add up to one: at a progress of 0.25 the old face is painted at 0.75 and
    // the new one at 0.25. Outside a fade the value stays 1, so an outgoing face still held is not
    // painted.
    if (isFading())
        in = s_fade.progress(secondsBetween(*m_fadeStart, m_services.motion()));
    if (m_outgoing && in < 1) {
        painter.save();
        painter.setOpacity(1 - in);
        m_outgoing->paint(painter, screen, m_outgoing->faceEnvironment(faceEnv));
        painter.restore();
    }
    if (m_face) {
        painter.save();
        painter.setOpacity(in);
        m_face->paint(painter, screen, m_face->faceEnvironment(faceEnv));
        painter.restore();
    }
    // Painted last and outside the opacity changes, so the owl stays on top and steady while the
    // faces cross-fade.
    m_corner->paint(painter, screen, env);
    painter.restore();
}

void StudioPreview::schedule()
{
    // A hidden preview needs no timer at all; showEvent() calls this again and restarts it.
    if (!isVisible()) {
        m_timer->stop();
        return;
    }
    Environment env;
    env.theme = m_theme;
    env.isCurrentFace = m_windowVisible;
    // The card follows the minute even when nothing in it moves.
    Redraw next = Redraw::NextMinute;
    // Requests every frame while fading. Afterwards the old face is freed here, since
    // paintScreen() is const and cannot do it.
    if (isFading())
        next = Redraw::NextFrame;
    else
        m_outgoing.reset();
    // While the window is not seen, the faces, the owl and the backdrop have no say, and the timer
    // falls back to the minute or to a running fade.
    if (m_windowVisible) {
        if (m_face)
            next = sooner(next, m_face->nextRedraw(m_face->faceEnvironment(env)));
        next = sooner(next, m_corner->nextRedraw(env));
        if (m_backdrop)
            next = sooner(next, m_backdrop->nextRedraw(env));
    }
    // A miniature needs no more than about 30 frames a second.
    m_timer->schedule(next, screen(), std::chrono::milliseconds(33));
}

void StudioPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), CardRadius, CardRadius);
    // The clip gives the night sky the card's rounded corners. The laptop and the capsule are
    // child widgets and paint themselves on top.
    painter.setClipPath(card);
    NightStage::paint(painter, QRectF(rect()));
}

void StudioPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_backdrop) {
        // The pixel ratio depends on the screen the widget is on, so it is read at each show. The
        // backdrop gets its size before it is made visible.
        m_backdrop->setGeometry(ScreenSize, devicePixelRatioF());
        m_backdrop->setVisible(m_windowVisible);
    }
    schedule();
}

void StudioPreview::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The owner's flag is left alone, so the next showEvent() can bring the backdrop back to the
    // state last set.
    if (m_backdrop)
        m_backdrop->setVisible(false);
    m_timer->stop();
}
