#include "UI/Settings/Breaks/DayChips.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Breaks/OfficeHours.h"
#include "Core/Look/BrandColors.h"
#include "Core/Settings/Defaults.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

DayChips::DayChips(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == BreakSettings::OfficeDays)
            update();
    });
    setAccessibleName(tr("Days"));
}

QList<int> DayChips::order(int firstWeekday)
{
    QList<int> days;
    for (int i = 0; i < 7; ++i)
        days.append((firstWeekday - 1 + i) % 7 + 1);
    return days;
}

QString DayChips::toggled(const QString &digits, int weekday)
{
    QSet<int> days = OfficeHours::days(digits);
    if (!days.contains(weekday))
        days.insert(weekday);
    else if (days.size() > 1)
        days.remove(weekday);
    return OfficeHours::digits(days);
}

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
        painter.setPen(text);
        // Qt's day numbers run from Monday = 1 to Sunday = 7.
        const int qtDay = day == 1 ? 7 : day - 1;
        painter.drawText(r, Qt::AlignCenter, locale.standaloneDayName(qtDay, QLocale::NarrowFormat));
    }
}

void DayChips::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    const QList<int> days = order(firstWeekday());
    for (int i = 0; i < days.size(); ++i) {
        if (chipRect(i).contains(event->position().toPoint())) {
            m_defaults.setString(BreakSettings::OfficeDays,
                                 toggled(m_defaults.string(BreakSettings::OfficeDays), days.at(i)));
            return;
        }
    }
}

void DayChips::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
