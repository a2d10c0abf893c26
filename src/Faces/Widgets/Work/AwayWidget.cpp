/*
 * Lists jobs under a header that sums them up, and colours the card or its edge by the tint
 * awayTint draws from them. paint and nextRedraw both call follow first; it records in m_shown the
 * tint on view, the look it fades from and when the fade and the halo began. look, isChanging and
 * haloBreathes read that record, so they depend on follow having run. Frames are asked for only
 * while a fade or the breathing goes on; otherwise the widget steps by the second or the minute.
 */
#include "Faces/Widgets/Work/AwayWidget.h"

#include "Core/Jobs/AwayTint.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetSignal.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

AwayWidget::AwayWidget(const JobStore *jobs)
    : m_jobs(jobs)
{}

QList<Job> AwayWidget::jobs() const
{
    // Without a store the widget behaves as if there were no jobs.
    return m_jobs ? JobStore::sorted(m_jobs->jobs()) : QList<Job>();
}

bool AwayWidget::setSignal(AwaySignal signal)
{
    if (m_signal == signal)
        return false;
    m_signal = signal;
    // Dropping the record makes the next follow start afresh, so the new signal appears at once
    // and does not fade from a look that belonged to the old one.
    m_shown.reset();
    return true;
}

// Brings m_shown in line with the jobs as they are now. It may be called any number of times for
// one frame, since an unchanged tint alters nothing.
void AwayWidget::follow(const Environment &env) const
{
    const AwayTint now = awayTint(m_jobs ? m_jobs->jobs() : QList<Job>());
    const QDateTime moment = env.moment();
    // The first tint seen has nothing to fade from, so its own look is also the starting look.
    if (!m_shown) {
        m_shown = Shown{now, AwayFace::Look::of(now, m_signal, env.theme), {}, moment};
        return;
    }
    if (m_shown->tint == now)
        return;
    // Taken before the tint and start time change below, because look reads both. If a fade is
    // still running this is its half-way colour, so the next fade goes on from what is on screen
    // without a jump.
    const AwayFace::Look current = look(env);
    const bool hadHalo = current.halo.alpha() > 0;
    m_shown->from = current;
    m_shown->tint = now;
    m_shown->since = moment;
    // The breathing restarts only when no halo was visible. Between two glowing tints it keeps its
    // rhythm.
    if (!hadHalo)
        m_shown->haloSince = moment;
}

bool AwayWidget::setReduceMotion(bool reduce)
{
    // exchange stores the new value and hands back the old one, so the result is true only on a
    // real change.
    return std::exchange(m_reduceMotion, reduce) != reduce;
}

bool AwayWidget::isChanging(const Environment &env) const
{
    if (m_reduceMotion || !m_shown || !m_shown->since.isValid() || !env.moment().isValid())
        return false;
    const qint64 elapsed = m_shown->since.msecsTo(env.moment());
    // A negative time, as after the clock was set back, counts as no fade, so the widget does not
    // wait for the old start to come round again.
    return elapsed >= 0 && elapsed < AwayFace::TintChange.count();
}

AwayFace::Look AwayWidget::look(const Environment &env) const
{
    // Before the first follow there is no record, so the tint comes straight from the jobs.
    const AwayTint target = m_shown ? m_shown->tint
                                    : awayTint(m_jobs ? m_jobs->jobs() : QList<Job>());
    const AwayFace::Look end = AwayFace::Look::of(target, m_signal, env.theme);
    if (!isChanging(env))
        return end;
    // isChanging has made sure that m_shown is set and that the time lies within the fade, so the
    // share runs from 0 to just under 1. Easing then slows the start and the end.
    const qreal share = m_shown->since.msecsTo(env.moment()) / qreal(AwayFace::TintChange.count());
    return AwayFace::Look::between(m_shown->from, end, Easing::easeInOut(share));
}

bool AwayWidget::haloBreathes(const Environment &env) const
{
    // Only the halo signal breathes, and only on the current face with a tint other than calm; any
    // other case needs no steady stream of frames.
    return !m_reduceMotion && m_signal == AwaySignal::Halo && env.isCurrentFace && m_shown
           && m_shown->tint != AwayTint::Calm;
}

std::chrono::milliseconds AwayWidget::frameHold(const QRectF &, qreal, const Environment &env) const
{
    // The glow breathes slowly: 20 frames a second are plenty.
    return isChanging(env) ? std::chrono::milliseconds(0) : std::chrono::milliseconds(50);
}

bool AwayWidget::applySettings(const Defaults &defaults)
{
    return setSignal(awaySignalNamed(defaults.string(QString::fromLatin1(SettingKey::signal))));
}

std::optional<AwayWidget::Summary> AwayWidget::summary(const QList<Job> &jobs)
{
    struct Entry
    {
        JobState state;
        const char *word;
    };
    // The order is the priority: the first state with a job to count gives the whole summary. One
    // failed and three running jobs read "1 failed".
    static const Entry entries[] = {{JobState::NeedsYou, "need you"},
                                    {JobState::Failed, "failed"},
                                    {JobState::Running, "running"},
                                    {JobState::Finished, "finished"},
                                    {JobState::Done, "done"}};
    for (const Entry &entry : entries) {
        // Quiet jobs count only while they run.
        const auto n = std::count_if(jobs.begin(), jobs.end(), [&](const Job &job) {
            return job.state == entry.state && (entry.state == JobState::Running || !job.quiet);
        });
        if (n == 0)
            continue;
        // One job needs its own verb form: "1 needs you", but "2 need you".
        if (entry.state == JobState::NeedsYou && n == 1)
            return Summary{QStringLiteral("1 needs you"), entry.state};
        return Summary{QStringLiteral("%1 %2").arg(n).arg(QLatin1String(entry.word)), entry.state};
    }
    return std::nullopt;
}

// Joins the state, the progress and the job's own detail. A narrow row also starts with the time,
// which a wide row draws at its right end instead.
QString AwayWidget::detailLine(const Job &job, const QDateTime &now, bool wide)
{
    QStringList parts;
    if (!wide) {
        if (const std::optional<QString> time = job.timeText(now))
            parts.append(*time);
    }
    parts.append(job.stateText());
    // A NaN would pass through clamp and has no defined integer value, so it is left out. The
    // figure is cut, not rounded: 0.426 reads 42%.
    if (job.progress && std::isfinite(*job.progress))
        parts.append(QStringLiteral("%1%").arg(qint64(std::clamp(*job.progress, 0.0, 1.0) * 100)));
    if (job.detail && !job.detail->isEmpty())
        parts.append(*job.detail);
    return parts.join(QStringLiteral(" · "));
}

QString AwayWidget::stateSymbol(JobState state)
{
    switch (state) {
    case JobState::Running:
        return QStringLiteral("circle.dotted");
    case JobState::NeedsYou:
        return QStringLiteral("hand.raised.fill");
    case JobState::Done:
        return QStringLiteral("checkmark.circle.fill");
    case JobState::Failed:
        return QStringLiteral("xmark.octagon.fill");
    case JobState::Finished:
        return QStringLiteral("flag.checkered");
    }
    return QString();
}

// Draws one job: symbol at the left, title over detail, and a meter below if the job has progress.
// All sizes scale with r. On a flooded card ink is set and replaces the state, accent and track
// colours.
static void drawRow(QPainter &painter,
                    const QRectF &row,
                    qreal r,
                    const Job &job,
                    const QDateTime &now,
                    bool wide,
                    const std::optional<QColor> &ink,
                    const QColor &primary,
                    const QColor &secondary,
                    const Theme &theme)
{
    const qreal mark = 0.1 * r;
    const QColor markColour = ink.value_or(signal(job.state, theme).toColor());
    // The mark is centred in a slot 0.12 r wide. With r at 200 the slot is 24 and the mark 20, and
    // the text starts at 33.36.
    Symbols::draw(painter,
                  QRectF(row.left() + (0.12 * r - mark) / 2, row.center().y() - mark / 2, mark, mark),
                  AwayWidget::stateSymbol(job.state),
                  markColour);
    const qreal x = row.left() + 0.12 * r + 0.0468 * r;
    qreal right = row.right();
    const std::optional<QString> time = job.timeText(now);
    // The time is measured and drawn first, with the same fixed digits, and moves the right edge
    // in so that title and detail end before it.
    if (wide && time) {
        const QFont timeFont = WidgetText::rounded(0.066 * r, QFont::DemiBold);
        const qreal width = WidgetText::wholeWidth(painter,
                                                   timeFont,
                                                   *time,
                                                   WidgetText::Digits::Fixed);
        WidgetText::line(painter,
                         QRectF(right - width, row.top(), width, row.height()),
                         *time,
                         timeFont,
                         secondary,
                         Qt::AlignRight | Qt::AlignVCenter,
                         1.0,
                         WidgetText::Digits::Fixed);
        right -= width + 0.05 * r;
    }
    const qreal width = std::max<qreal>(0, right - x);
    const QFont titleFont = WidgetText::rounded(0.1 * r * (wide ? 0.95 : 0.72), QFont::DemiBold);
    const QFont detailFont = WidgetText::rounded(0.066 * r * (wide ? 1.0 : 0.8), QFont::Medium);
    const qreal titleLine = WidgetText::lineHeight(titleFont);
    const qreal detailLine = WidgetText::lineHeight(detailFont);
    const qreal meter = job.progress ? 0.0198 * r : 0;
    const qreal gap = 0.0132 * r;
    // The meter and its gap count only when there is progress, so a row without it still has its
    // two lines centred.
    const qreal block = titleLine + gap + detailLine + (meter > 0 ? gap + meter : 0);
    qreal y = row.center().y() - block / 2;
    WidgetText::line(painter, QRectF(x, y, width, titleLine), job.title, titleFont, primary);
    y += titleLine + gap;
    WidgetText::line(painter,
                     QRectF(x, y, width, detailLine),
                     AwayWidget::detailLine(job, now, wide),
                     detailFont,
                     secondary,
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.85);
    if (job.progress) {
        y += detailLine + gap;
        QColor track = ink.value_or(theme.secondary.toColor());
        track.setAlphaF(0.22f);
        WidgetMeter::draw(painter,
                          QRectF(x, y, width, meter),
                          *job.progress,
                          ink.value_or(theme.accent.toColor()),
                          track);
    }
}

void AwayWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    if (u <= 0)
        return;
    // Must come before look, which would otherwise show the look of the tint recorded earlier.
    follow(env);
    const QList<Job> all = jobs();
    const QDateTime now = env.moment();
    const AwayFace::Look look = this->look(env);
    const bool flooded = look.background.alpha() > 0;
    // On a flooded background the theme's colours might not stand out, so one ink taken from the
    // look is used for header, marks and meters.
    const std::optional<QColor> ink = flooded ? std::optional(look.primary) : std::nullopt;
    const bool wide = l.wide();

    painter.save();
    if (flooded)
        painter.fillRect(bounds, look.background);
    QRectF area = frame.content();
    const std::optional<Summary> sum = summary(all);
    QString trailing;
    std::optional<QColor> trailingColour;
    if (sum) {
        // A narrow header has room for the first word only: "3 running" becomes "3".
        trailing = wide ? sum->text : sum->text.section(u' ', 0, 0);
        trailingColour = ink ? *ink
                         : sum->state == JobState::Running
                             ? env.theme.secondary.toColor()
                             : signal(sum->state, env.theme).toColor();
    }
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("figure.walk"),
                                           QStringLiteral("Away"),
                                           env.theme,
                                           ink,
                                           trailing,
                                           trailingColour);
    if (sum) {
        // The state dot left of the trailing text.
        const QFont headerFont = WidgetText::rounded(WidgetHeader::fontSize(l), QFont::DemiBold);
        const qreal dot = 0.039 * u;
        // The trailing text ends at the header's right edge, so its measured width, a small gap
        // and the dot's own size are taken off from there.
        const qreal x = head.right() - WidgetText::width(headerFont, trailing) - 0.0273 * u - dot;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink.value_or(signal(sum->state, env.theme).toColor()));
        painter.drawEllipse(QRectF(x, head.center().y() - dot / 2, dot, dot));
    }
    // The top stops at the bottom edge, so a header that fills a small card does not leave a
    // negative height.
    area.setTop(std::min(area.bottom(), head.bottom() + 0.05 * u));

    if (all.isEmpty()) {
        const QFont title = WidgetText::rounded(0.12 * u, QFont::DemiBold);
        const QFont detail = WidgetText::rounded(0.066 * u, QFont::Medium);
        const qreal detailLine = WidgetText::lineHeight(detail);
        const qreal titleLine = WidgetText::lineHeight(title);
        WidgetText::line(painter,
                         QRectF(area.left(),
                                area.bottom() - detailLine - titleLine,
                                area.width(),
                                titleLine),
                         QStringLiteral("Nothing running"),
                         title,
                         look.primary);
        WidgetText::line(painter,
                         QRectF(area.left(), area.bottom() - detailLine, area.width(), detailLine),
                         QStringLiteral("Jobs show here while you are away."),
                         detail,
                         look.secondary);
    } else {
        const WidgetLayout::ListFit fit = l.list(int(all.size()),
                                                 0.27,
                                                 l.size.width() > 3.2 * u ? 2 : 1,
                                                 true);
        qreal r = fit.scale * u;
        // With no usable scale from the layout, the row unit comes from the card: 0.46 of the
        // height if it is clearly upright, else the shorter side.
        if (r <= 0)
            r = l.size.height() > 1.2 * l.size.width() ? 0.46 * l.size.height()
                                                       : std::min(l.size.width(), l.size.height());
        // Jobs beyond the cells are dropped from the end of the sorted list: 5 jobs in 2 columns
        // of 2 show 4. With no cells the loop does not run, so perColumn is not divided by.
        const int shown = std::min<int>(int(all.size()), fit.perColumn * fit.columns);
        const qreal gap = 0.105 * u;
        const qreal columnWidth = std::max<qreal>(0,
                                                  (area.width() - gap * (fit.columns - 1))
                                                      / fit.columns);
        const qreal rowHeight = 0.25 * r;
        for (int i = 0; i < shown; ++i) {
            const int column = i / fit.perColumn;
            const int index = i % fit.perColumn;
            const QRectF row(area.left() + column * (columnWidth + gap),
                             area.top() + index * (rowHeight + 0.02 * r),
                             columnWidth,
                             rowHeight);
            // Each job reads as one, its title, state and time together,
            // whole even where the row cuts them short.
            DrawnTexts::label(painter, row, [&] {
                QString words = all[i].title + u", " + detailLine(all[i], now, wide);
                // detailLine leaves the time out of wide rows, so it is added here; in a narrow
                // row it would be said twice.
                if (const std::optional<QString> time = all[i].timeText(now); wide && time)
                    words += u", " + *time;
                return words;
            });
            drawRow(painter, row, r, all[i], now, wide, ink, look.primary, look.secondary, env.theme);
        }
    }
    // Painted last, so the glow lies over the rows and the background.
    if (look.halo.alpha() > 0) {
        const std::chrono::milliseconds since(m_shown && m_shown->haloSince.isValid()
                                                      && now.isValid()
                                                  ? m_shown->haloSince.msecsTo(now)
                                                  : 0);
        // The halo's alpha is passed on as part of the opacity, multiplied by the breath. Leaving
        // it in the colour as well would apply it twice.
        QColor opaque = look.halo;
        opaque.setAlpha(255);
        m_halo.paint(painter,
                     bounds,
                     opaque,
                     look.halo.alphaF()
                         * EdgeHalo::breathOpacity(since, m_reduceMotion || !env.isCurrentFace));
    }
    painter.restore();
}

Redraw AwayWidget::nextRedraw(const Environment &env) const
{
    // Noting a new tint here lets the fade start with the very next frame, even if nothing has
    // been painted since the jobs changed.
    follow(env);
    if (isChanging(env) || haloBreathes(env))
        return Redraw::NextFrame;
    const QList<Job> all = jobs();
    // Running and waiting jobs are treated as having a time that moves, so they step each second
    // on the current face; everything else waits for the minute.
    const bool live = std::any_of(all.begin(), all.end(), [](const Job &job) {
        return job.state == JobState::Running || job.state == JobState::NeedsYou;
    });
    return env.isCurrentFace && live ? Redraw::NextSecond : Redraw::NextMinute;
}
