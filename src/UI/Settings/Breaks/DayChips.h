#pragma once

#include "Faces/Kit/PainterItem.h"
#include "UI/Kit/ColorScheme.h"

#include <QWidget>

class Defaults;

// Seven round weekday chips in the week order of the user's locale, bound to
// "officeDays". The last selected day cannot be removed. From the keyboard
// the arrows move between the chips and the space bar taps one.
class DayChips final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Chip = 22;
    static constexpr int Spacing = 4;

    explicit DayChips(Defaults &defaults, QWidget *parent = nullptr);

    // The weekdays (1 = Sunday) in chip order for a first weekday.
    static QList<int> order(int firstWeekday);
    // The digits after a tap on the weekday.
    static QString toggled(const QString &digits, int weekday);
    // The user's first weekday, 1 = Sunday.
    static int firstWeekday();

    void setColorScheme(ColorScheme scheme);
    QRect chipRect(int index) const;
    // One button per chip, named by its full weekday, for screen readers.
    std::vector<AccessiblePart> accessibleParts() const;
    // Whether the chip's day is selected.
    bool isSelected(int index) const;
    // A click on the chip under the point; false when none is there.
    bool tapAt(const QPoint &point);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Defaults &m_defaults;
    ColorScheme m_scheme = ColorScheme::Dark;
    int m_current = 0; // the chip the keyboard is on
};
