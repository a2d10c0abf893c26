/*
 * Draws the settings window: a sidebar of page rows with an idle-status footer, beside a card that
 * shows one page at a time. A click on a row goes to setPage, which renews the header, builds the
 * page through makePage and calls applyMargins, which ends in placePreview; a resize takes those
 * last two steps as well. Changes of certain stored keys, the end of a pause and the window's
 * return to the screen lead to showStatus. The pages and the preview draw on the shared context.
 */
#include "UI/Settings/SettingsView.h"

#include "Core/Display/IdleStatus.h"
#include "Core/Display/LoginItem.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Updates/UpdateManager.h"
#include "Platform/MotionPreference.h"
#include "UI/Kit/AnimationCurve.h"
#include "UI/Kit/BrandShapes.h"
#include "UI/Kit/CapsuleButton.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Kit/IconBadge.h"
#include "UI/Kit/WindowMaterial.h"
#include "UI/Preview/StudioPreview.h"
#include "UI/Settings/AppearanceSettings.h"
#include "UI/Settings/FacesPage.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/GeneralPage.h"
#include "UI/Settings/IntegrationsPage.h"
#include "UI/Settings/SettingsContext.h"
#include "UI/Settings/ShowingPage.h"
#include "UI/Settings/SoundSettings.h"
#include "UI/Settings/Widgets/WidgetSettings.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <limits>

namespace {

constexpr int RowHeight = 34;
constexpr int BadgeSize = 24;
constexpr int HeaderBadgeSize = 40;
constexpr int HeaderBottom = 10;
constexpr qreal CardRadius = 16;

// A change of one of these keys rewrites the status line. The charger also affects the line but is
// not a stored key, so setWindowVisible reads it instead.
const QStringList s_statusKeys = {SettingKey::autoStart,
                                  SettingKey::idleMinutes,
                                  SettingKey::alsoOnBattery,
                                  SettingKey::pausedUntil};

// One page in the sidebar: the marker when chosen, the page's badge and title.
class SidebarRow final : public QAbstractButton
{
public:
    SidebarRow(SettingsPage page, QWidget *parent)
        : QAbstractButton(parent)
        , m_badge(new IconBadge(symbol(page), BadgeSize, this))
    {
        setText(title(page));
        setAccessibleName(title(page));
        setCheckable(true);
        // The rows share one parent, so checking one unchecks the others; setPage relies on this
        // and only checks the new row.
        setAutoExclusive(true);
        setFixedHeight(RowHeight);
        // Makes the row repaint when the pointer enters or leaves, which keeps the underMouse()
        // fill in paintEvent current.
        setAttribute(Qt::WA_Hover);
        // The badge covers part of the row; a click on it has to reach the button.
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_badge->move(15, (RowHeight - BadgeSize) / 2);
    }

    QSize sizeHint() const override { return {SettingsView::SidebarWidth - 20, RowHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        QColor fill = Qt::transparent;
        // The chosen row keeps its own fill under the pointer; the hover tint is for the other
        // rows.
        if (isChecked())
            fill = QColor(255, 255, 255, 31);
        else if (underMouse()) {
            fill = palette().color(QPalette::WindowText);
            fill.setAlphaF(0.06f);
        }
        QPainterPath shape;
        shape.addRoundedRect(bounds, 9, 9);
        painter.fillPath(shape, fill);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        QColor text = palette().color(QPalette::WindowText);
        text.setAlphaF(isChecked() ? 1.0f : 0.85f);
        painter.setPen(text);
        // The text starts clear of the badge: 15 to the badge, 24 for it and a gap of 9 put it at
        // x = 48.
        painter.drawText(bounds.adjusted(15 + BadgeSize + 9, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         this->text());
    }

private:
    IconBadge *m_badge;
};

// The idle-start dot: green while the idle start would act, else dimmed.
class StatusDot final : public QWidget
{
public:
    using QWidget::QWidget;
    // Setting this does not repaint; showStatus calls update() after it.
    bool live = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor dim = palette().color(QPalette::PlaceholderText);
        dim.setAlphaF(0.5f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(live ? QColor(52, 199, 89) : dim);
        painter.drawEllipse(QRectF(rect()));
    }
};

// The selection marker: a small yellow capsule that glides to the chosen row.
class SidebarMarker final : public QWidget
{
public:
    static constexpr QSize Size{3, 16};

    explicit SidebarMarker(QWidget *parent)
        : QWidget(parent)
        , m_glide(new QVariantAnimation(this))
    {
        setFixedSize(Size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_glide->setStartValue(0.0);
        m_glide->setEndValue(1.0);
        m_glide->setDuration(int(s_curve.durationSeconds() * 1000));
        // The animation itself runs evenly from 0 to 1. Its value times the duration is the
        // elapsed time in seconds, which the curve turns into the share of the way covered.
        QObject::connect(m_glide,
                         &QVariantAnimation::valueChanged,
                         this,
                         [this](const QVariant &value) {
                             const double at = s_curve.progress(value.toDouble()
                                                                * s_curve.durationSeconds());
                             // Only y glides, while x stays where the marker stood, so the marker
                             // must first have been placed without animation. From y 100 to 136, a
                             // progress of 0.5 gives 118.
                             move(m_from.x(),
                                  int(std::lround(m_from.y() + (m_to.y() - m_from.y()) * at)));
                         });
    }

    void moveTo(const QPoint &target, bool animated)
    {
        // Stopped before pos() is read, so a second click in mid-glide starts from where the
        // marker is now. Without the stop, start() would do nothing on a running animation.
        m_glide->stop();
        m_from = pos();
        m_to = target;
        if (!animated || !isVisible()) {
            move(target);
            return;
        }
        m_glide->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 1.5, 1.5);
        painter.fillPath(capsule, Brand::yellow());
    }

private:
    static inline const AnimationCurve s_curve = AnimationCurve::springy(0.25, 0.88);
    QVariantAnimation *m_glide;
    QPoint m_from;
    QPoint m_to;
};

QLabel *pageNote(const QString &text, QWidget *parent)
{
    return FormSection::secondaryLabel(text, parent);
}

} // namespace

// Needs a context with defaults and a clock, since both are used here without a fallback. The
// sidebar and card are built first because setPage and showStatus write into their widgets.
SettingsView::SettingsView(SettingsContext &context, SettingsPage page, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
{
    ControlAccessible::install();
    setMinimumSize(820, 560);
    setStyleSheet(CapsuleButton::plainButtonStyleSheet(
        palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::Dark
                                                            : ColorScheme::Light));
    auto *layout = new QHBoxLayout(this);
    // These margins and the sidebar's fixed width place the card exactly over the rounded shape
    // that paintEvent draws; a change here needs the same change there.
    layout->setContentsMargins(0, CardMargin, CardMargin, CardMargin);
    layout->setSpacing(0);
    layout->addWidget(buildSidebar());
    layout->addWidget(buildCard(), 1);

    m_pauseEnds = new QTimer(this);
    m_pauseEnds->setSingleShot(true);
    connect(m_pauseEnds, &QTimer::timeout, this, &SettingsView::showStatus);
    connect(m_context.defaults, &Defaults::changed, this, [this](const QString &key) {
        if (s_statusKeys.contains(key))
            showStatus();
        // A new night mode shows at once, whatever the preview was flipped to.
        if (key == QLatin1String(SettingKey::nightMode)) {
            // Reset even when no preview stands, because the next one is built from
            // m_previewSelection.
            m_previewSelection.forcedNight.reset();
            if (m_preview)
                m_preview->sync();
        }
    });
    if (m_context.motion)
        connect(m_context.motion, &MotionPreference::reducedChanged, this, [this](bool reduced) {
            if (m_preview)
                m_preview->setReduceMotion(reduced);
        });
    m_rows.value(m_page)->setChecked(true);
    // The page equals m_page already, but no page widget exists yet, so setPage does not return
    // early. As the first page, it appears without a fade.
    setPage(m_page);
    showStatus();
}

// Builds the header, the grouped page rows and the footer, and fills m_rows, m_marker, m_dot and
// m_status, which placeMarker and showStatus use later.
QWidget *SettingsView::buildSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setFixedWidth(SidebarWidth);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(sidebar);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 38, 16, 6);
    headerLayout->setSpacing(9);
    headerLayout->addWidget(new IconBadge(QStringLiteral("moon.stars.fill"), 32, header));
    QLabel *name = FormSection::plainLabel(QStringLiteral("Velmarch"), header);
    QFont nameFont = name->font();
    nameFont.setPixelSize(17);
    nameFont.setBold(true);
    name->setFont(nameFont);
    headerLayout->addWidget(name, 1);
    header->setAccessibleName(tr("Velmarch Settings"));
    layout->addWidget(header);

    auto *list = new QWidget(sidebar);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(10, 8, 10, 8);
    listLayout->setSpacing(2);
    for (const SettingsPageGroup &group : settingsPageGroups()) {
        if (!group.title.isEmpty()) {
            QLabel *heading = FormSection::secondaryLabel(group.title.toUpper(), list);
            QFont font = heading->font();
            font.setPixelSize(10);
            font.setWeight(QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            heading->setFont(font);
            heading->setContentsMargins(12, 14, 0, 3);
            listLayout->addWidget(heading);
        }
        for (SettingsPage page : group.pages) {
            auto *row = new SidebarRow(page, list);
            // Bound to clicked rather than toggled, so the setChecked call inside setPage does not
            // call setPage again.
            connect(row, &QAbstractButton::clicked, this, [this, page] { setPage(page); });
            listLayout->addWidget(row);
            m_rows.insert(page, row);
        }
    }
    listLayout->addStretch(1);
    layout->addWidget(list, 1);
    // A child of the list, like the rows, so a row's position can be used for the marker without
    // mapping. It is in no layout, which leaves moveTo free to place it.
    m_marker = new SidebarMarker(list);
    m_marker->raise();

    auto *footer = new QWidget(sidebar);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(14, 12, 14, 12);
    footerLayout->setSpacing(10);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(7);
    auto *dot = new StatusDot(footer);
    dot->setFixedSize(7, 7);
    m_dot = dot;
    m_status = FormSection::secondaryLabel(QString(), footer);
    statusRow->addWidget(dot, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 1);
    footerLayout->addLayout(statusRow);
    auto *showNow = new CapsuleButton(tr("Show Now"), CapsuleButton::Prominence::Main, footer);
    showNow->setToolTip(tr("Bring up the desk display now"));
    connect(showNow, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so the button does nothing without an
        // action.
        if (m_context.showNow)
            m_context.showNow();
    });
    m_showNow = showNow;
    footerLayout->addWidget(showNow);
    layout->addWidget(footer);
    return sidebar;
}

// Stacks the header, a holder for the preview above the form, and a row with the scrolling form
// and a holder for the preview beside it. Both holders start hidden; placePreview shows at most
// one of them.
QWidget *SettingsView::buildCard()
{
    auto *card = new QWidget(this);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(card);
    m_header = header;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 26, 20, HeaderBottom);
    headerLayout->setSpacing(14);
    m_badgeHolder = new QWidget(header);
    m_badgeHolder->setFixedSize(HeaderBadgeSize, HeaderBadgeSize);
    headerLayout->addWidget(m_badgeHolder);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = FormSection::plainLabel(QString(), header);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    ControlAccessible::markHeading(m_title);
    m_subtitle = FormSection::secondaryLabel(QString(), header);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    headerLayout->addLayout(texts, 1);
    layout->addWidget(header);

    m_above = new QWidget(card);
    m_above->setLayout(new QVBoxLayout);
    m_above->hide();
    layout->addWidget(m_above);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_scroll = new QScrollArea(card);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Repaints only when the form leaves or reaches its top, as the rule drawn in paintEvent
        // depends on nothing else: 0 to 5 repaints, 5 to 9 does not.
        if (std::exchange(m_scrolled, value > 0) != (value > 0))
            update();
    });
    row->addWidget(m_scroll, 1);
    m_beside = new QWidget(card);
    auto *column = new QVBoxLayout(m_beside);
    column->setSpacing(8);
    m_caption = FormSection::secondaryLabel(tr("Live: every change shows here at once."), m_beside);
    QFont captionFont = m_caption->font();
    captionFont.setPixelSize(11);
    m_caption->setFont(captionFont);
    m_caption->setContentsMargins(4, 0, 0, 0);
    column->addWidget(m_caption);
    column->addStretch(1);
    m_beside->hide();
    row->addWidget(m_beside, 0, Qt::AlignTop);
    layout->addLayout(row, 1);
    // The fade's opacity effect goes on the whole card, so header, preview and form fade together.
    m_detail = card;
    return card;
}

// Switches the card to a page and does nothing if that page already stands. Each switch builds the
// page anew, so whatever a page keeps only in its widgets is lost when the user leaves it.
void SettingsView::setPage(SettingsPage page)
{
    if (m_pageWidget && page == m_page)
        return;
    m_page = page;
    // Must be read before m_pageWidget is assigned below, or the first page would count as a
    // change and fade in.
    const bool firstPage = !m_pageWidget;
    m_rows.value(page)->setChecked(true);
    placeMarker(!reducesMotion());
    // The old badge goes at once, so the holder has a single IconBadge child for the next search
    // to find. On the first page the search gives null, which delete accepts.
    delete m_badgeHolder->findChild<IconBadge *>();
    auto *badge = new IconBadge(symbol(page), HeaderBadgeSize, m_badgeHolder);
    badge->show();
    m_title->setText(title(page));
    m_subtitle->setText(subtitle(page));

    // A new form for each page, starting at the top.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(20, 10, 20, 20);
    m_pageWidget = makePage(page);
    layout->addWidget(m_pageWidget);
    layout->addStretch(1);
    // The scroll area takes ownership of the new holder and deletes the former one together with
    // its page. It also turns on the holder's background fill, so the switch-off has to come after
    // this call.
    m_scroll->setWidget(holder);
    // The card's canvas shows through the form.
    holder->setAutoFillBackground(false);
    // setWindowVisible tells only the page standing at that moment, so a page built later gets the
    // current state here.
    if (auto *showing = pageAs<ShowingPage>())
        showing->setWindowVisible(m_windowVisible);
    applyMargins();
    if (!firstPage && !reducesMotion())
        fadeIn();
}

bool SettingsView::reducesMotion() const
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return ::reducesMotion(m_context.motion);
}

bool SettingsView::isFading() const
{
    return m_fade && m_fade->state() == QAbstractAnimation::Running;
}

// The new page's header, preview and form come in over 0.15 s, easing out.
void SettingsView::fadeIn()
{
    // The animation is made on the first fade and reused. Its handler asks the card for its
    // current effect on each step, because every fade installs a new one and the old one is
    // deleted.
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setDuration(150);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_detail->graphicsEffect()))
                effect->setOpacity(value.toDouble());
        });
        // The effect renders offscreen; drop it once the page stands.
        connect(m_fade, &QVariantAnimation::finished, this, [this] {
            m_detail->setGraphicsEffect(nullptr);
        });
    }
    // start() has no effect on a running animation, so a quick second page change would otherwise
    // go on from the middle of the first fade.
    m_fade->stop();
    auto *effect = new QGraphicsOpacityEffect(m_detail);
    // Set before the effect is installed, so the new page is not painted at full strength first.
    effect->setOpacity(0);
    m_detail->setGraphicsEffect(effect);
    m_fade->start();
}

// A card 800 wide has the preview beside the form, one of 799 has it above; pages without a
// preview get None at any width.
SettingsView::PreviewPlace SettingsView::previewPlace(int cardWidth, SettingsPage page)
{
    if (!showsPreview(page))
        return PreviewPlace::None;
    return cardWidth >= 800 ? PreviewPlace::Beside : PreviewPlace::Above;
}

void SettingsView::placePreview()
{
    const int cardWidth = width() - SidebarWidth - CardMargin;
    const DetailLayout layout = detailLayout(cardWidth, m_page);
    PreviewPlace place = previewPlace(cardWidth, m_page);
    // The preview takes these four by reference, so it cannot be built when one is null. The other
    // pointers may be null.
    if (!m_context.faces || !m_context.jobs || !m_context.clock || !m_context.defaults)
        place = PreviewPlace::None;
    // The margins are set before the early return below, because a resize can change the inset
    // while the preview stays in its place.
    m_above->layout()->setContentsMargins(20 + layout.inset, 10, 20 + layout.inset, 0);
    m_beside->layout()->setContentsMargins(0, 20, 20 + layout.inset, 0);
    // The right margin takes 20 plus the inset, which leaves 330 for the preview: with an inset of
    // 74 the column is 424 wide, less 94.
    m_beside->setFixedWidth(330 + 20 + layout.inset);
    // An unchanged place keeps the preview, so going from Appearance to Faces at the same width
    // does not rebuild it.
    if (place == m_previewPlace)
        return;
    m_previewPlace = place;
    delete m_preview;
    m_preview = nullptr;
    m_above->setVisible(place == PreviewPlace::Above);
    m_beside->setVisible(place == PreviewPlace::Beside);
    if (place == PreviewPlace::None)
        return;
    QWidget *holder = place == PreviewPlace::Beside ? m_beside : m_above;
    m_preview = new StudioPreview(place == PreviewPlace::Beside ? LaptopBeside : LaptopAbove,
                                  {*m_context.defaults,
                                   *m_context.faces,
                                   *m_context.jobs,
                                   *m_context.clock,
                                   m_context.backdropPower,
                                   m_context.reselection,
                                   steadyMotionClock(),
                                   [context = &m_context] {
                                       return context->faceContext(*context->jobs);
                                   }},
                                  m_previewSelection,
                                  holder);
    m_preview->setReduceMotion(reducesMotion());
    m_preview->setWindowVisible(m_windowVisible);
    // Index 0 puts the preview over the caption and the stretch in the column beside the form.
    // Both holders were given a QVBoxLayout in buildCard, which the cast relies on.
    static_cast<QVBoxLayout *>(holder->layout())->insertWidget(0, m_preview);
}

// Centres the content of a wide card and narrows the form further on pages without a preview. A
// card of 1000 gives an inset of (1000 - 852) / 2 = 74, with 54 extra on General and none on
// Faces; a card of 700 gives 0 for both.
SettingsView::DetailLayout SettingsView::detailLayout(int cardWidth, SettingsPage page)
{
    constexpr int Centred = 852;
    constexpr int Extra = 54;
    return {std::max((cardWidth - Centred) / 2, 0),
            !showsPreview(page) && cardWidth >= Centred ? Extra : 0};
}

void SettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyMargins();
    placeMarker(false);
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor placed the marker before the rows were laid out, so it is placed again here,
    // without a glide.
    placeMarker(false);
}

void SettingsView::placeMarker(bool animated)
{
    const QAbstractButton *row = m_rows.value(m_page);
    if (!row || !m_marker)
        return;
    // Centred on the row's height: in a row of 34 the marker of 16 starts 9 below the row's top.
    const QPoint target(row->x() + 3, row->y() + (row->height() - SidebarMarker::Size.height()) / 2);
    static_cast<SidebarMarker *>(m_marker)->moveTo(target, animated);
}

// Fits the header and form to the card's width and the current page, then lets placePreview do the
// same for the preview. It has to run after m_page changes and after the new holder is in the
// scroll area.
void SettingsView::applyMargins()
{
    const DetailLayout layout = detailLayout(width() - SidebarWidth - CardMargin, m_page);
    m_header->layout()->setContentsMargins(20 + layout.inset, 26, 20 + layout.inset, HeaderBottom);
    if (QWidget *holder = m_scroll->widget()) {
        // On a card of 1000, General gets 20 + 74 + 54 = 148 on each side. Appearance gets 94 on
        // the left and 0 on the right, where the preview's column begins.
        const int side = 20 + layout.inset + layout.extra;
        // Beside the preview the form runs up to the preview's column.
        const bool beside = previewPlace(width() - SidebarWidth - CardMargin, m_page)
                            == PreviewPlace::Beside;
        const int trailing = beside ? 0 : side;
        holder->layout()->setContentsMargins(side, 10, trailing, 20);
    }
    placePreview();
}

// Pages are made without a parent; setPage adds the result to a layout, which gives it one.
QWidget *SettingsView::makePage(SettingsPage page)
{
    Defaults &defaults = *m_context.defaults;
    switch (page) {
    case SettingsPage::General:
        // Kept in the context, so a later visit to the page uses the same manager.
        if (!m_context.updates)
            m_context.updates = new UpdateManager(QString(), QString(), m_context.defaults);
        return new GeneralPage(m_context);
    case SettingsPage::Showing:
        return new ShowingPage(m_context);
    case SettingsPage::Breaks:
        // A filled slot wins over the built-in content. SettingsSections::standard() fills neither
        // Breaks nor Widgets, so with it this note and WidgetSettings are shown.
        if (QWidget *breaks = m_context.sections.make(SettingsSlot::Breaks, defaults, nullptr))
            return breaks;
        return pageNote(tr("Eye breaks are not part of this build yet."), nullptr);
    case SettingsPage::Appearance: {
        auto *appearance = new AppearanceSettings(defaults, nullptr, m_context.reselection);
        appearance->setFaceList(m_context.faces);
        return appearance;
    }
    case SettingsPage::Faces:
        return new FacesPage(m_context);
    case SettingsPage::Widgets:
        if (QWidget *widgets = m_context.sections.make(SettingsSlot::Widgets, defaults, nullptr))
            return widgets;
        return new WidgetSettings(m_context);
    case SettingsPage::Sound:
        return new SoundSettings(defaults, m_context.previewSound);
    case SettingsPage::Integrations:
        return new IntegrationsPage(m_context);
    }
    // Reached only with a value outside the enumerators, as each case above returns.
    return new QWidget;
}

void SettingsView::setWindowVisible(bool visible)
{
    if (m_windowVisible == visible)
        return;
    m_windowVisible = visible;
    // The charger is read before showStatus, which passes m_onCharger on to the status; without a
    // reader the machine counts as plugged in.
    if (visible) {
        // Re-read on each return to the screen, not on a clock.
        m_onCharger = m_context.onCharger ? m_context.onCharger() : true;
        if (m_context.loginItem)
            m_context.loginItem->refresh();
        if (auto *integrations = pageAs<IntegrationsPage>())
            integrations->refresh();
        showStatus();
    }
    if (auto *showing = pageAs<ShowingPage>())
        showing->setWindowVisible(visible);
    if (m_preview)
        m_preview->setWindowVisible(visible);
}

void SettingsView::refreshScreens()
{
    if (auto *showing = pageAs<ShowingPage>())
        showing->refreshScreens();
}

// Rewrites the status line and dot from the stored settings, the clock and the last charger
// reading, then sets the timer that calls it again when a pause ends.
void SettingsView::showStatus()
{
    const QDateTime now = m_context.now();
    const IdleStatus status = IdleStatus::read(*m_context.defaults, m_onCharger);
    m_status->setText(status.line(now));
    static_cast<StatusDot *>(m_dot)->live = status.isLive(now);
    m_dot->update();
    // A pause that runs out changes the line although no key changed.
    m_pauseEnds->stop();
    if (status.autoStart && status.isPaused(now)) {
        // pausedUntil is in seconds, the timer in milliseconds. The extra 50 makes it fire just
        // after the end: 2 s left gives 2050. A pause longer than an int of milliseconds, about
        // 24.8 days, is cut to that limit; the timer then fires early and this method sets it
        // again.
        const double left = status.pausedUntil * 1000.0 - double(now.toMSecsSinceEpoch());
        m_pauseEnds->start(int(std::min(left + 50, double(std::numeric_limits<int>::max()))));
    }
}

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same test as in the constructor, so the painted colours and the button style sheet agree
    // on dark or light.
    const ColorScheme scheme = palette().color(QPalette::Window).lightness() < 128
                                   ? ColorScheme::Dark
                                   : ColorScheme::Light;
    painter.fillRect(rect(), WindowMaterial::fill(WindowMaterial::Material::Sidebar, scheme));
    const QRectF card = QRectF(rect()).adjusted(SidebarWidth, CardMargin, -CardMargin, -CardMargin);
    QPainterPath shape;
    shape.addRoundedRect(card, CardRadius, CardRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    // The tint fades out over the card's top 200 pixels; below that the gradient stays transparent
    // and the plain window colour shows.
    QLinearGradient tint(card.topLeft(), card.topLeft() + QPointF(0, 200));
    QColor top = Brand::yellow();
    top.setAlphaF(0.07f);
    if (scheme == ColorScheme::Dark)
        top = QColor::fromRgbF(0.2f, 0.35f, 0.8f, 0.12f);
    tint.setColorAt(0, top);
    tint.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, tint);
    QColor border = scheme == ColorScheme::Dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 20);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(shape);
    // Rows scrolled up under the header end at a rule, not at an edge the
    // eye cannot find in the header's tint.
    if (m_scrolled) {
        // Half a pixel up, so the line of width 1 fills one pixel row just above the form: with
        // the form at y = 100 it covers 99 to 100.
        const qreal top = m_scroll->mapTo(this, QPoint()).y() - 0.5;
        painter.setPen(QPen(border, 1));
        painter.drawLine(QPointF(card.left(), top), QPointF(card.right(), top));
    }
}
