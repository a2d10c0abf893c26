/*
 * Offers one choice from a row of checkable buttons in an exclusive group. A segment's group id is
 * also its index into the stored data, which ties button, index and value together. The control
 * paints the track and the chosen capsule, and the child segments, painted after their parent, put
 * their text on top. A choice made on the buttons is announced through activated, while one made
 * through setCurrentIndex stays silent.
 */
#include "UI/Kit/SegmentedControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>

namespace {

// Leaves a rim of track around the chosen capsule; with 24-high segments the control comes to 28.
constexpr int Inset = 2;
constexpr int SegmentHeight = 24;

// The segment's text; the control draws the capsule under it.
class Segment final : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

    QSize sizeHint() const override
    {
        // Adds 14 on either side. The width ignores the checked state, so the row does not shift
        // when a label turns demi-bold.
        return {fontMetrics().horizontalAdvance(text()) + 28, SegmentHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor ink = palette().color(QPalette::WindowText);
        if (!isEnabled())
            ink.setAlphaF(0.4f);
        QFont font = this->font();
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            QColor ring = palette().color(QPalette::Highlight);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ring, 2));
            painter.setBrush(Qt::NoBrush);
            // The inset of 1 is half the pen's width, which keeps the ring inside the segment.
            const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
    }
};

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Inset, Inset, Inset, Inset);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A screen reader's toggle checks a segment without a click: the choice is the same.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // The capsule is drawn by this widget, not by the segments, so a toggle has to repaint it
        // here.
        update();
        // A change toggles two buttons, the old one off and the new one on; testing for checked
        // announces it once. The flag mutes changes made by setCurrentIndex.
        if (checked && !m_choosing)
            emit activated(id);
    });
}

QAbstractButton *SegmentedControl::addSegment(const QString &text, const QVariant &data)
{
    auto *button = new Segment(this);
    button->setText(text);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    // The id is the data's size before the append below, so the first segment gets 0 and the next
    // 1. Appending first would put ids and data out of step. Nothing is checked here, so a new
    // control starts with no choice.
    m_group->addButton(button, int(m_data.size()));
    m_data.append(data);
    layout()->addWidget(button);
    return button;
}

int SegmentedControl::count() const
{
    return int(m_data.size());
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    // Null for an index that has no segment; setCurrentIndex relies on this.
    return m_group->button(index);
}

int SegmentedControl::findData(const QVariant &data) const
{
    // The first match wins when values repeat, and -1 means none was found.
    return int(m_data.indexOf(data));
}

int SegmentedControl::currentIndex() const
{
    // -1 while nothing is checked.
    return m_group->checkedId();
}

QVariant SegmentedControl::currentData() const
{
    // With no choice the index is -1, and value() then returns an invalid QVariant instead of
    // reading out of range.
    return m_data.value(currentIndex());
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index == currentIndex())
        return;
    // Raised before any button toggles, since the toggle signal arrives within setChecked; it is
    // put back on leaving the scope.
    const QScopedValueRollback choosing(m_choosing, true);
    // The group unchecks the previous segment itself. An index without a segment, such as -1,
    // clears the choice instead.
    if (QAbstractButton *button = segment(index)) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for this one step and then restored.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    update();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.1f);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    if (QAbstractButton *chosen = m_group->checkedButton()) {
        // A child's geometry is in this widget's coordinates, so it can be used for the capsule as
        // it is.
        const QRectF pill = QRectF(chosen->geometry());
        QColor raised = palette().color(QPalette::Base);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.15f);
        painter.setPen(QPen(edge, 0.5));
        painter.setBrush(raised);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
}
