/*
 * Builds the groups that settings forms are made of: an optional header, a painted frame with a
 * column of rows, and a footnote that stays hidden while empty. Switches and pickers pass through
 * labelledRow and then addRow, so they share one height and layout. The static helpers give the
 * same pieces to forms that are placed inside another section. labelledRow also stores the row on
 * its control, which lets rowOf find the whole row later from the control alone.
 */
#include "UI/Settings/FormSection.h"

#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

constexpr qreal Radius = 8;

// The rounded card the rows sit in, in the form's own surface colour.
class RowFrame final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Colours are read from the palette at each paint, so the card follows a palette change. The
    // half-pixel inset keeps the antialiased outline inside the widget: a frame 200 wide is drawn
    // from 0.5 to 199.5, where an outline on the very edge would be partly clipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Base);
        fill.setAlphaF(0.6f);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.1f);
        painter.setPen(QPen(line, 0.5));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    }
};

// Dynamic property that labelledRow writes and rowOf reads.
const char *const s_rowProperty = "formRow";

} // namespace

// With an empty header no label is made and header() returns null. The footnote label exists in
// either case, so setFootnote can be called at any time.
FormSection::FormSection(const QString &header, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        m_header = plainLabel(header, this);
        QFont font = m_header->font();
        font.setBold(true);
        m_header->setFont(font);
        m_header->setContentsMargins(10, 0, 0, 0);
        ControlAccessible::markHeading(m_header);
        layout->addWidget(m_header);
    }
    m_frame = new RowFrame(this);
    m_rows = new QVBoxLayout(m_frame);
    m_rows->setContentsMargins(12, 4, 12, 4);
    m_rows->setSpacing(0);
    layout->addWidget(m_frame);
    m_footnote = secondaryLabel(QString(), this);
    m_footnote->setContentsMargins(10, 0, 10, 0);
    m_footnote->hide();
    layout->addWidget(m_footnote);
}

void FormSection::setFootnote(const QString &text)
{
    m_footnote->setText(text);
    m_footnote->setVisible(!text.isEmpty());
}

// Reparents the row to the frame, which then owns it, and returns the same widget so a caller can
// keep it.
QWidget *FormSection::addRow(QWidget *row)
{
    row->setParent(m_frame);
    row->setMinimumHeight(RowHeight);
    m_rows->addWidget(row);
    return row;
}

QWidget *FormSection::addLabelled(const QString &title, QWidget *content, const QString &second)
{
    return addRow(labelledRow(title, content, second, m_frame));
}

// A null content gives a row of text only. Otherwise the row takes ownership of the content, and
// the texts get the stretch, so the content keeps its own width at the trailing side.
QWidget *FormSection::labelledRow(const QString &title,
                                  QWidget *content,
                                  const QString &second,
                                  QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(RowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel *label = plainLabel(title, row);
    texts->addWidget(label);
    if (!second.isEmpty())
        texts->addWidget(secondaryLabel(second, row));
    layout->addLayout(texts, 1);
    if (content) {
        content->setParent(row);
        // Stored as QObject * because rowOf reads that exact type back. addRow may reparent the
        // row afterwards without harm, since the control stays inside the same row.
        content->setProperty(s_rowProperty, QVariant::fromValue(static_cast<QObject *>(row)));
        layout->addWidget(content, 0, Qt::AlignVCenter);
        // A label reads its own text, the value the title names.
        if (content->accessibleName().isEmpty() && !qobject_cast<QLabel *>(content))
            content->setAccessibleName(title);
        label->setBuddy(content);
    }
    return row;
}

QVBoxLayout *FormSection::rowsOf(QWidget *form)
{
    auto *rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return rows;
}

QHBoxLayout *FormSection::plainRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(RowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    return layout;
}

// Goes through the overload below with no second line, then ties the switch to the key.
BrandSwitch *FormSection::addSwitch(const QString &title, Defaults &defaults, const QString &key)
{
    BrandSwitch *toggle = addSwitch(title);
    SettingsBinding::bindSwitch(*toggle, defaults, key);
    return toggle;
}

BrandSwitch *FormSection::addSwitch(const QString &title, const QString &second)
{
    BrandSwitch *toggle = makeSwitch();
    addLabelled(title, toggle, second);
    return toggle;
}

QComboBox *FormSection::addPicker(const QString &title)
{
    QComboBox *picker = makePicker();
    addLabelled(title, picker);
    return picker;
}

// The size policy follows the contents, so the width also adapts to choices the caller adds later.
QComboBox *FormSection::makePicker(QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

// The note is itself the row and gets no row property, so rowOf returns the note.
QLabel *FormSection::addNote(const QString &text)
{
    QLabel *note = secondaryLabel(text, m_frame);
    addRow(note);
    return note;
}

// Lightness runs from 0 to 255 and below 128 counts as dark: a window colour of #202020 has 32 and
// selects the dark scheme. The palette is read here once, when the switch is made.
BrandSwitch *FormSection::makeSwitch(QWidget *parent)
{
    auto *toggle = new BrandSwitch(parent);
    toggle->setCheckable(true);
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    toggle->setColorScheme(dark ? ColorScheme::Dark : ColorScheme::Light);
    return toggle;
}

// QLabel otherwise guesses the format and would render text that looks like markup, so plain text
// is set explicitly.
QLabel *FormSection::plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel *FormSection::secondaryLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void FormSection::bringIntoView(QWidget *widget)
{
    // Queued with the widget as context: rows just shown or added get laid out first, and the call
    // is dropped if the widget is deleted before it runs.
    QMetaObject::invokeMethod(
        widget,
        [widget] {
            QScrollArea *scroll = nullptr;
            // Activates the layouts from the widget up to its window, so positions are current
            // before scrolling. The first scroll area met, the nearest one, is kept while the walk
            // goes on.
            for (QWidget *w = widget; w; w = w->parentWidget()) {
                if (w->layout())
                    w->layout()->activate();
                if (!scroll)
                    scroll = qobject_cast<QScrollArea *>(w);
            }
            // Skips a widget outside the scrolled content, such as the scroll area itself. The
            // margin leaves two rows, 72 pixels, visible above or below.
            if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
                scroll->ensureWidgetVisible(widget, 0, 2 * RowHeight);
        },
        Qt::QueuedConnection);
}

// The result is for display only, as the added characters make it a different path.
QString FormSection::unbroken(const QString &path)
{
    // A word joiner after every character: paths break after slashes,
    // dashes and dots otherwise.
    QString kept;
    // Enough for the worst case: n characters take at most n - 1 joiners, so "/a.b" grows from 4
    // to 7.
    kept.reserve(2 * path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        kept.append(path.at(i));
        // No joiner goes between the halves of a surrogate pair, which would destroy the
        // character, nor after the last character.
        if (!path.at(i).isHighSurrogate() && i + 1 < path.size())
            kept.append(QChar(0x2060));
    }
    return kept;
}

// A control without the property yields a null pointer and is returned itself, so the result can
// be shown or hidden without a check.
QWidget *FormSection::rowOf(QWidget *control)
{
    auto *row = qobject_cast<QWidget *>(control->property(s_rowProperty).value<QObject *>());
    return row ? row : control;
}
