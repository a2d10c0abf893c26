/*
 * Paints a small laptop whose screen shows a live face, gauge or break scene for the walkthrough's
 * current state. setState() compares the new state with the old and either repaints or calls
 * rebuild(), which makes a new item and may keep the old one for a cross-fade. schedule() then
 * asks the item when it next needs painting and sets the timer, whose signals repaint and schedule
 * again. The items work on job stores held here, which are filled before an item that shows them
 * is made.
 */
#include "UI/Welcome/WelcomeHero.h"

#include "Core/Breaks/BreakKind.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Look/BrandColors.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/RedrawTimer.h"
#include "UI/Breaks/BreakScene.h"
#include "UI/Display/MotionClock.h"
#include "UI/Kit/AnimationCurve.h"
#include "UI/Kit/LaptopView.h"
#include "UI/Kit/NightStage.h"
#include "UI/Welcome/LidGauge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The faces lay themselves out on a small 16:10 screen, then shrink.
constexpr QSizeF ScreenSize{416, 260};
// Both the length of the miniature break and the period after which it starts again.
constexpr int CurtainSeconds = 20;
const AnimationCurve s_fade = AnimationCurve::easeInOut(WelcomeHero::FadeSeconds);

Environment heroEnvironment(const Defaults &defaults, const QDateTime &now)
{
    Environment env;
    // Read afresh for every paint and schedule, so a changed theme shows without a new item.
    env.theme = Theme::named(defaults.string(SettingKey::theme));
    return env.at(now);
}

} // namespace

WelcomeHero::WelcomeHero(const Defaults &defaults,
                         const Clock &clock,
                         const QDateTime &opened,
                         QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_opened(opened)
    // The timer only reads the clock.
    , m_timer(new RedrawTimer(const_cast<Clock &>(clock), this))
    , m_curtain(new QTimer(this))
{
    // Filled once, from the opening moment. The break scenes get a pointer to this store, so it
    // has to outlive m_item and m_outgoing, as the order of the members ensures.
    for (const Job &job : Showcase::breakJobs(opened))
        m_breakJobs.update(job);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 30);
    layout->addStretch(1);
    // The laptop calls back into paintScreen(), which returns early as long as rebuild() has not
    // made an item.
    m_laptop = new LaptopView(
        laptopWidth(0),
        [this](QPainter &painter, const QRectF &bounds) { paintScreen(painter, bounds); },
        this);
    m_laptop->setAccessibleName(tr("A laptop showing the Velmarch display."));
    layout->addWidget(m_laptop, 0, Qt::AlignHCenter);
    setFixedHeight(heroHeight(0));

    connect(m_timer, &RedrawTimer::frameDue, this, [this] {
        // Painting alone would end the animation after one frame; schedule() has to ask the item
        // again each time.
        m_laptop->update();
        schedule();
    });
    connect(m_timer, &RedrawTimer::boundaryDue, this, [this] {
        m_laptop->update();
        schedule();
    });
    // The miniature curtain counts down from 20 and starts again.
    m_curtain->setInterval(CurtainSeconds * 1000);
    connect(m_curtain, &QTimer::timeout, this, &WelcomeHero::rebuild);
    // Comes last because it uses the laptop and both timers.
    rebuild();
}

// Defined here, where PainterItem is a complete type; the header only declares it, and destroying
// the unique_ptr members needs the full class.
WelcomeHero::~WelcomeHero() = default;

WelcomeHero::Content WelcomeHero::content(const State &state)
{
    switch (state.step) {
    case 0:
        // The intro's demo state 0 is the clock; states 1 and 2 both show the away face, with
        // different jobs.
        return state.demo == 0 ? Content::Clock : Content::Away;
    case 1:
        switch (state.trying) {
        case ShowcaseDemo::Flip:
            return Content::Flip;
        case ShowcaseDemo::Lid:
            // Once the lid is past the threshold the gauge gives way to the flip clock, as if the
            // display had come up. paintScreen() adds the angle badge in that case.
            return state.lidPast ? Content::Flip : Content::Lid;
        case ShowcaseDemo::Signal:
            return Content::Signal;
        case ShowcaseDemo::Curtain:
            return Content::Curtain;
        }
        return Content::Flip;
    case 2:
        return Content::Clock;
    case 3:
        return Content::Analog;
    case 4:
        return Content::EyeBreak;
    default:
        return Content::Away;
    }
}

int WelcomeHero::heroHeight(int step)
{
    return step == 0 ? 320 : step == 1 ? 370 : 180;
}

qreal WelcomeHero::laptopWidth(int step)
{
    return step == 0 ? 420 : step == 1 ? 480 : 230;
}

void WelcomeHero::setState(const State &state)
{
    // Callers may pass the state as often as they like; an equal one costs nothing and does not
    // restart an animation.
    if (m_state == state && m_item)
        return;
    // The old state is needed below to tell whether the kind of picture or the step has changed.
    const State before = std::exchange(m_state, state);
    setFixedHeight(heroHeight(state.step));
    m_laptop->setLaptopWidth(laptopWidth(state.step));
    layout()->setContentsMargins(0, 0, 0, state.step <= 1 ? 30 : 20);
    // The same picture with other jobs keeps its item.
    // The flip clock keeps its cards falling while only the badge changes.
    if (content(before) != content(state) || before.step != state.step || !m_item
        || m_content != Content::Flip)
        rebuild();
    else
        m_laptop->update();
}

void WelcomeHero::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    // Items receive the flag when they are made, so the current one has to be replaced.
    m_reduceMotion = reduce;
    rebuild();
}

void WelcomeHero::setJobs(const QList<Job> &jobs)
{
    // Loops over a copy, because remove() changes the store that is being walked.
    for (const Job &job : QList<Job>(m_jobs.jobs()))
        m_jobs.remove(job.id);
    for (const Job &job : jobs)
        m_jobs.update(job);
}

void WelcomeHero::rebuild()
{
    // Saved before m_content is replaced; the gauge's easing and the cross-fade both depend on
    // what was shown before.
    const Content previous = m_content;
    m_content = content(m_state);
    // Stopped for every kind of picture, so a curtain's restart cannot fire into the next one. The
    // curtain case starts it again.
    m_curtain->stop();
    const QDateTime now = m_clock.now();
    std::unique_ptr<PainterItem> item;
    switch (m_content) {
    case Content::Clock:
        item = FaceView::makeItem(Face::DigitalClock,
                                  FaceStyle::Digital,
                                  FaceView::Context{m_jobs},
                                  m_defaults);
        break;
    case Content::Analog:
        item = std::make_unique<AnalogClockFace>(
            m_defaults.boolValue(QString::fromLatin1(SettingKey::analogSweep)));
        break;
    case Content::Flip:
        item = std::make_unique<FlipClockFace>(true);
        FaceView::applySettings(*item, m_defaults);
        break;
    case Content::Lid: {
        // A new reading eases on from what the gauge shows now.
        const auto *shown = previous == Content::Lid && !m_reduceMotion
                                ? dynamic_cast<LidGauge *>(m_item.get())
                                : nullptr;
        // Without a gauge to ease from, the new one stands at its angle at once. This must run
        // before m_item is replaced, since shown points into it.
        item = std::make_unique<LidGauge>(m_state.lidAngle,
                                          m_state.lidThreshold,
                                          shown ? shown->shownAngle(now) : std::nullopt,
                                          now);
        break;
    }
    case Content::Away:
    case Content::Signal: {
        // The store is refilled before the face is made from it.
        setJobs(m_content == Content::Away
                    ? Showcase::heroJobs(m_state.step, m_state.demo, m_opened)
                    : Showcase::signalJobs(m_state.signal, m_opened));
        auto away = std::make_unique<AwayFace>(m_jobs);
        away->setReduceMotion(m_reduceMotion);
        FaceView::applySettings(*away, m_defaults);
        item = std::move(away);
        break;
    }
    case Content::EyeBreak:
    case Content::Curtain: {
        BreakScene::Options options;
        options.kind = BreakKind::Eye;
        if (m_content == Content::EyeBreak) {
            // The eye break page starts with 17 of its 20 seconds left, so it looks like a break
            // under way.
            options.ends = now.addSecs(17);
        } else {
            // Ticks every 20 s from the opening, whatever the break length.
            const qint64 since = std::max<qint64>(0, m_opened.secsTo(now));
            // Rounds down to a whole period: 47 seconds after the opening tick is 40, the break
            // ends at 60 and the timer fires after the 13 seconds that remain.
            const qint64 tick = since - since % CurtainSeconds;
            options.ends = m_opened.addSecs(tick + CurtainSeconds);
            m_curtain->start(int(m_opened.addSecs(tick + CurtainSeconds).toMSecsSinceEpoch()
                                 - now.toMSecsSinceEpoch()));
        }
        options.length = CurtainSeconds;
        options.jobs = &m_breakJobs;
        options.reduceMotion = m_reduceMotion;
        item = std::make_unique<BreakScene>(options);
        break;
    }
    }
    // A new kind of picture fades in over the old one; the same kind with
    // new jobs or a new countdown simply changes.
    if (m_item && previous != m_content && m_fades) {
        // The first picture has nothing to fade from, as m_item is still null then. The old item
        // is kept alive here until schedule() finds the fade over.
        m_outgoing = std::move(m_item);
        m_outgoingContent = previous;
        // Timed on the steady clock rather than m_clock, so a jump of the wall clock can't stretch
        // or cut the fade.
        m_fadeStart = std::chrono::steady_clock::now();
    }
    m_item = std::move(item);
    m_laptop->update();
    schedule();
}

bool WelcomeHero::isFading() const
{
    return m_outgoing && m_fadeStart
           && secondsBetween(*m_fadeStart, std::chrono::steady_clock::now()) < FadeSeconds;
}

void WelcomeHero::schedule()
{
    // A hidden hero needs no frames; showEvent() calls this again when it comes back.
    if (!isVisible() || !m_item) {
        m_timer->stop();
        return;
    }
    const Environment env = heroEnvironment(m_defaults, m_clock.now());
    Redraw next = m_item->nextRedraw(env);
    // The fade needs every frame, even if the item itself stands still. Once it is over, the old
    // item is released.
    if (isFading())
        next = Redraw::NextFrame;
    else
        m_outgoing.reset();
    m_timer->schedule(next, screen(), std::chrono::milliseconds(33));
}

void WelcomeHero::paintScreen(QPainter &painter, const QRectF &bounds) const
{
    if (!m_item)
        return;
    painter.save();
    // Items always paint on 416 × 260; the scale fits that to whatever bounds the laptop gives.
    painter.scale(bounds.width() / ScreenSize.width(), bounds.height() / ScreenSize.height());
    const QRectF screen(QPointF(), ScreenSize);
    const Environment env = heroEnvironment(m_defaults, m_clock.now());
    const auto picture = [&](Content content, const PainterItem &item) {
        if (content == Content::EyeBreak || content == Content::Curtain)
            NightStage::paint(painter, screen);
        else
            painter.fillRect(screen, env.theme.background.toColor());
        item.paint(painter, screen, env);
    };
    double in = 1;
    if (m_outgoing && isFading()) {
        // The old picture is painted at full opacity and the new one over it with rising opacity,
        // so the bare screen never shows through during the fade.
        picture(m_outgoingContent, *m_outgoing);
        in = s_fade.progress(secondsBetween(*m_fadeStart, std::chrono::steady_clock::now()));
    }
    painter.setOpacity(in);
    picture(m_content, *m_item);
    // A flip clock with the lid demo chosen means that the lid has gone past the threshold; the
    // plain flip demo gets no badge.
    if (m_content == Content::Flip && m_state.step == 1 && m_state.trying == ShowcaseDemo::Lid)
        paintLidBadge(painter, screen);
    painter.restore();
}

// The angle on a yellow capsule over the clock's bottom edge.
void WelcomeHero::paintLidBadge(QPainter &painter, const QRectF &screen) const
{
    QString text;
    if (m_state.lidAngle && std::isfinite(*m_state.lidAngle) && std::abs(*m_state.lidAngle) < 1e6)
        text = QString::number(qint64(std::trunc(*m_state.lidAngle))) + QStringLiteral("°");
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) + 20;
    // 22 high and 14 above the edge: on a screen 260 high the badge starts at y = 224. The corner
    // radius of 11 is half its height, which makes the ends round.
    const QRectF badge(screen.center().x() - width / 2, screen.bottom() - 14 - 22, width, 22);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::yellow());
    painter.drawRoundedRect(badge, 11, 11);
    painter.setPen(Brand::navy());
    painter.drawText(badge, Qt::AlignCenter, text);
}

void WelcomeHero::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    NightStage::paint(painter, QRectF(rect()));
}

void WelcomeHero::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void WelcomeHero::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops only the redraws. The curtain timer runs on, so a curtain still starts its countdowns
    // on time while hidden.
    m_timer->stop();
}
