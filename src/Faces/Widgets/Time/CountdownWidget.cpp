/*
 * Shows the time left until a target date as one number with a caption, next to a title and the
 * date. A title or date given to the constructor wins over the stored one, and title() and
 * target() make that choice for the rest of the code. Drawing turns the target and the card's
 * current time into a Countdown, lets number() word it, and then takes one of two arrangements.
 * Without a target it draws a message instead.
 */
#include "Faces/Widgets/Time/CountdownWidget.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Kit/DrawnTexts.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace {

// Far enough for any event and inside what a date can hold.
constexpr double LatestSeconds = 253402300799.0; // 9999-12-31

} // namespace

// The date goes through storedDate() before the comparison, so a change from one unusable number
// to another does not count as a change.
bool CountdownWidget::readSettings(const Defaults &defaults)
{
    const QString title = defaults.string(SettingKey::countdownTitle);
    const std::optional<QDateTime> date = storedDate(
        defaults.doubleValue(SettingKey::countdownDate));
    const bool changed = title != m_storedTitle || date != m_storedDate;
    m_storedTitle = title;
    m_storedDate = date;
    return changed;
}

// Turns stored seconds into local time, or into nothing when the number can't be a target. Zero
// and below count as no date.
std::optional<QDateTime> CountdownWidget::storedDate(double seconds)
{
    // The finite test is needed for NaN, which would pass both comparisons. The upper bound also
    // keeps the product with 1000 well inside 64 bits.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > LatestSeconds)
        return std::nullopt;
    // Fractions of a second survive to the nearest millisecond: 1700000000.5 becomes
    // 1700000000500.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000))).toLocalTime();
}

// A title given to the constructor wins even when it is empty; the stored one is used only when
// none was given.
QString CountdownWidget::title() const
{
    return m_title.value_or(m_storedTitle);
}

std::optional<QDateTime> CountdownWidget::target() const
{
    return m_date ? m_date : m_storedDate;
}

// Only a count of exactly 1 takes the singular. Done leaves the switch and gets 0 with its own
// caption, whatever count it carries.
std::pair<int, QString> CountdownWidget::number(const Countdown &left)
{
    const bool one = left.count == 1;
    switch (left.unit) {
    case Countdown::Unit::Days:
        return {left.count, one ? QStringLiteral("day to go") : QStringLiteral("days to go")};
    case Countdown::Unit::Hours:
        return {left.count, one ? QStringLiteral("hour to go") : QStringLiteral("hours to go")};
    case Countdown::Unit::Minutes:
        return {left.count, one ? QStringLiteral("minute to go") : QStringLiteral("minutes to go")};
    case Countdown::Unit::Done:
        break;
    }
    return {0, QStringLiteral("It's here")};
}

// A fixed clock or a missing target leaves nothing that changes with time. Otherwise once a minute
// is enough, as minutes are the finest unit number() words.
Redraw CountdownWidget::nextRedraw(const Environment &env) const
{
    if (m_clock.fixed || !target() || !env.isCurrentFace)
        return Redraw::Never;
    return Redraw::NextMinute;
}

void CountdownWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Checked before the card is asked for, because the message draws itself into the full bounds.
    const std::optional<QDateTime> goal = target();
    if (!goal) {
        WidgetMessage{QStringLiteral("hourglass"),
                      QStringLiteral("No date set"),
                      QStringLiteral("Set one in Settings \u203a Widgets."),
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    }
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, now, area] = *card;
    const WidgetLayout &l = frame.layout();
    const qreal u = size.u;
    const Theme &theme = env.theme;
    const Countdown left = Countdown::left(*goal, now);
    const auto [count, caption] = number(left);
    const QString name = title();
    // The target is moved into the zone of the card's clock before its day is taken. A target at
    // 23:30 UTC on 31 December reads as 1 January when that clock is an hour ahead.
    const QString dateLine = DateText::date(goal->toTimeZone(now.timeZone()).date(),
                                            QLocale(),
                                            QStringLiteral("EEEMMMd"));
    const QColor numberColour = left.unit == Countdown::Unit::Done ? theme.accent.toColor()
                                                                   : theme.primary.toColor();
    const QFont captionFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
    const QFont dateFont = TimeText::rounded(0.066 * u, QFont::Medium);
    // Draws number and caption as a pair resting on the bottom of the rectangle. The caption keeps
    // its full height and the number gives way: in a height of 100 with a caption of 20, a number
    // line of 90 is cut to 80. Both arrangements below use it.
    auto block = [&](const QRectF &rect, qreal pixels, Qt::Alignment alignment) {
        const QFont numberFont = TimeText::rounded(std::max<qreal>(1, pixels), QFont::Bold);
        const qreal numberHeight = std::min(TimeText::height(numberFont),
                                            std::max<qreal>(0,
                                                            rect.height()
                                                                - TimeText::height(captionFont)));
        const qreal top = rect.bottom() - numberHeight - TimeText::height(captionFont);
        // The number and its caption read as one.
        DrawnTexts::group(painter,
                          QRectF(rect.left(),
                                 top,
                                 rect.width(),
                                 numberHeight + TimeText::height(captionFont)));
        TimeText::line(painter,
                       QRectF(rect.left(), top, rect.width(), numberHeight),
                       QString::number(count),
                       numberFont,
                       numberColour,
                       alignment | Qt::AlignVCenter,
                       0.4,
                       true);
        TimeText::line(painter,
                       QRectF(rect.left(),
                              top + numberHeight,
                              rect.width(),
                              TimeText::height(captionFont)),
                       caption,
                       captionFont,
                       TimeText::secondary(theme),
                       alignment | Qt::AlignVCenter);
    };

    // Wide but not tall: the number stands on the right, with the header, title and date in a
    // column on the left.
    if (size.wide() && !size.tall()) {
        const qreal pixels = 0.62 * size.innerHeight();
        const QFont numberFont = TimeText::rounded(std::max<qreal>(1, pixels), QFont::Bold);
        // The block is as wide as the wider of number and caption plus 2, but takes at most half
        // the area so the left column keeps room. With an area of 300, a number of 120 and a
        // caption of 60 it is 122 wide.
        const qreal right = std::min(area.width() / 2,
                                     std::max(TimeText::width(numberFont,
                                                              QString::number(count),
                                                              true),
                                              TimeText::width(captionFont, caption))
                                         + 2);
        // Unlike its namesake in the lambda, this height includes the caption.
        const qreal numberHeight = TimeText::height(numberFont) + TimeText::height(captionFont);
        const qreal blockHeight = std::min(area.height(), numberHeight);
        block(QRectF(area.right() - right, area.center().y() - blockHeight / 2, right, blockHeight),
              pixels,
              Qt::AlignRight);
        // Takes what the block leaves, less a gap. The floor of 0 stops a narrow card from giving
        // a negative width.
        const QRectF column(area.left(),
                            area.top(),
                            std::max<qreal>(0, area.width() - right - 0.105 * u),
                            area.height());
        WidgetHeader::draw(painter,
                           column,
                           l,
                           QStringLiteral("hourglass"),
                           QStringLiteral("Countdown"),
                           theme);
        const QFont titleFont = TimeText::rounded(0.13 * u, QFont::DemiBold);
        const qreal titleHeight = TimeText::height(titleFont);
        // Measured up from the bottom, so the last line ends at the column's edge whether there
        // are one or two lines.
        qreal y = column.bottom()
                  - (name.isEmpty() ? titleHeight : titleHeight + TimeText::height(dateFont));
        TimeText::line(painter,
                       QRectF(column.left(), y, column.width(), titleHeight),
                       name.isEmpty() ? dateLine : name,
                       titleFont,
                       theme.primary.toColor(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       0.7);
        if (!name.isEmpty()) {
            y += titleHeight;
            TimeText::line(painter,
                           QRectF(column.left(), y, column.width(), TimeText::height(dateFont)),
                           dateLine,
                           dateFont,
                           TimeText::secondary(theme));
        }
        return;
    }
    // On tall cards the number follows the unit but is held to 0.6 of the inner width. With u 100,
    // a wide card 280 across inside gives 120, while a narrow one of 130 gives 78 instead of 80.
    const qreal pixels = size.tall()
                             ? std::min((size.wide() ? 1.2 : 0.8) * u, 0.6 * size.innerWidth())
                             : 0.4 * 1.05 * u;
    // The title takes the place of the header's usual word here, so it needs no line of its own.
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("hourglass"),
                                           name.isEmpty() ? QStringLiteral("Countdown") : name,
                                           theme);
    const qreal dateHeight = TimeText::height(dateFont);
    TimeText::line(painter,
                   QRectF(area.left(), area.bottom() - dateHeight, area.width(), dateHeight),
                   dateLine,
                   dateFont,
                   TimeText::secondary(theme));
    // The block gets the height left between header and date line, and as it rests on its bottom
    // edge, the number sits just above the date.
    block(QRectF(area.left(),
                 head.bottom(),
                 area.width(),
                 std::max<qreal>(0, area.height() - head.height() - dateHeight)),
          pixels,
          Qt::AlignLeft);
}
