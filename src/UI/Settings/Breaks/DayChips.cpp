/*
 * Draws the days of the week as round chips in a single widget and works out by hand which one was
 * hit. The choice isn't stored here: it is read from the OfficeDays setting when needed, and
 * tapAt() writes the new digits back, whose change signal repaints the chips. Mouse, Space and
 * accessibility presses all end in tapAt(). Weekdays in the setting run from Sunday = 1 to
 * Saturday = 7, while a chip index from 0 to 6 is a position that order() turns into a weekday.
 */
#include "UI/Settings/Breaks/DayChips.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Breaks/OfficeHours.h"
#include "Core/Look/BrandColors.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Kit/PartsAccessible.h"
#include "UI/Kit/BrandShapes.h"
#include "UI/Kit/BrandTint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Qt's day numbers run from Monday = 1 to Sunday = 7.
int qtDay(int weekday)
{
    // Sunday 1 becomes 7, Monday 2 becomes 1 and Saturday 7 becomes 6.
    return weekday == 1 ? 7 : weekday - 1;
}

// Presents the chips to assistive tools as parts of one group. It keeps no state and asks the
// widget each time.
class ChipsAccessible final : public PartsAccessible
{
public:
    explicit ChipsAccessible(DayChips *chips)
        : PartsAccessible(chips, QAccessible::Grouping)
    {}

    std::vector<AccessiblePart> parts() const override { return chips()->accessibleParts(); }
    bool press(const QPointF &at) override { return chips()->tapAt(at.toPoint()); }
    bool takesPresses() const override { return chips()->isEnabled(); }
    std::optional<bool> checkedAt(const Path &path) const override
    {
        // A chip is addressed by a single index from 0 to 6; any other path has no checked state.
        if (path.size() != 1 || path.front() < 0 || path.front() >= 7)
            return std::nullopt;
        return chips()->isSelected(path.front());
    }

private:
    DayChips *chips() const { return static_cast<DayChips *>(widget()); }
};

// The name has to equal the class name in Qt's meta-object, so renaming DayChips or moving it into
// a namespace means changing it here. Null leaves other objects to other factories.
QAccessibleInterface *chipsAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("DayChips") && object && object->isWidgetType())
        return new ChipsAccessible(static_cast<DayChips *>(object));
    return nullptr;
}

} // namespace

DayChips::DayChips(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    // A local static is initialised once, so the factory is installed with the first widget and
    // not again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(chipsAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == BreakSettings::OfficeDays)
            update();
    });
    setAccessibleName(tr("Days"));
}

// Starting from Monday = 2 this gives 2, 3, 4, 5, 6, 7, 1: the last step is (2 - 1 + 6) % 7 + 1 =
// 1.
QList<int> DayChips::order(int firstWeekday)
{
    QList<int> days;
    for (int i = 0; i < 7; ++i)
        days.append((firstWeekday - 1 + i) % 7 + 1);
    return days;
}

// The last remaining day can't be removed, so the choice never becomes empty by tapping; the same
// set is returned instead.
QString DayChips::toggled(const QString &digits, int weekday)
{
    QSet<int> days = OfficeHours::days(digits);
    if (!days.contains(weekday))
        days.insert(weekday);
    else if (days.size() > 1)
        days.remove(weekday);
    return OfficeHours::digits(days);
}

// Qt's Sunday 7 becomes 7 % 7 + 1 = 1 and its Monday 1 becomes 2.
int DayChips::firstWeekday()
{
    // Qt counts from Monday = 1 to Sunday = 7.
    return int(QLocale().firstDayOfWeek()) % 7 + 1;
}

void DayChips::setColorScheme(ColorScheme scheme)
{
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    update();
}

// The index is a position in the row, not a weekday. The gaps belong to no chip, so a tap there
// hits nothing.
QRect DayChips::chipRect(int index) const
{
    return QRect(index * (Chip + Spacing), (height() - Chip) / 2, Chip, Chip);
}

QSize DayChips::sizeHint() const
{
    return QSize(7 * Chip + 6 * Spacing, Chip);
}

void DayChips::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QSet<int> selected = OfficeHours::days(m_defaults.string(BreakSettings::OfficeDays));
    const QList<int> days = order(firstWeekday());
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QLocale locale;
    for (int i = 0; i < days.size(); ++i) {
        const int day = days.at(i);
        const bool on = selected.contains(day);
        QColor fill = palette().color(QPalette::Mid);
        fill.setAlphaF(0.35f);
        QColor text = palette().color(QPalette::WindowText);
        if (on) {
            fill = m_scheme == ColorScheme::Dark ? Brand::yellow() : Brand::navy();
            text = m_scheme == ColorScheme::Dark ? Brand::navy() : QColor(Qt::white);
        }
        const QRect r = chipRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(r);
        // Only the chip that Space would toggle gets the ring.
        if (i == m_current && Brand::showsFocusRing(*this)) {
            QPainterPath ring;
            ring.addEllipse(QRectF(r));
            Brand::drawFocusRing(painter, ring, BrandTint{m_scheme}.color());
        }
        painter.setPen(text);
        painter.drawText(r,
                         Qt::AlignCenter,
                         locale.standaloneDayName(qtDay(day), QLocale::NarrowFormat));
    }
}

void DayChips::mousePressEvent(QMouseEvent *event)
{
    tapAt(event->position().toPoint());
}

void DayChips::keyPressEvent(QKeyEvent *event)
{
    const bool forward = event->key() == (isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
    const bool back = event->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
    if (forward || back) {
        // Stops at either end instead of wrapping round.
        m_current = std::clamp(m_current + (forward ? 1 : -1), 0, 6);
        update();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // Goes through the chip's centre, so the keyboard takes the same path as a tap.
        tapAt(chipRect(m_current).center());
        return;
    }
    QWidget::keyPressEvent(event);
}

// True only if a chip was hit. The enabled check is needed because accessibility calls this
// directly, without the event handling that keeps input from a disabled widget.
bool DayChips::tapAt(const QPoint &point)
{
    if (!isEnabled())
        return false;
    const QList<int> days = order(firstWeekday());
    for (int i = 0; i < days.size(); ++i) {
        if (chipRect(i).contains(point)) {
            m_defaults.setString(BreakSettings::OfficeDays,
                                 toggled(m_defaults.string(BreakSettings::OfficeDays), days.at(i)));
            return true;
        }
    }
    return false;
}

// Uses the same order as the painting, so a part's index is also the index isSelected() expects.
// The full day name is given because narrow names can be the same for two days.
std::vector<AccessiblePart> DayChips::accessibleParts() const
{
    const QList<int> days = order(firstWeekday());
    const QLocale locale;
    std::vector<AccessiblePart> parts;
    for (int i = 0; i < days.size(); ++i)
        parts.push_back({QRectF(chipRect(i)),
                         locale.standaloneDayName(qtDay(days.at(i)), QLocale::LongFormat),
                         {},
                         AccessibleRole::Button,
                         {}});
    return parts;
}

// value() gives 0 for an index out of range instead of asserting, and 0 is no weekday.
bool DayChips::isSelected(int index) const
{
    return OfficeHours::days(m_defaults.string(BreakSettings::OfficeDays))
        .contains(order(firstWeekday()).value(index));
}

// paintEvent() dims the chips by the enabled state, so a change of it has to repaint them.
void DayChips::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
