#pragma once

#include <QWidget>

class BrandSwitch;
class Defaults;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One group of a settings form: an optional header, a rounded frame of rows
// and an optional footnote. Rows that only matter while another control is
// on are disabled, never hidden; rows that refine a choice come and go.
class FormSection final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 36;

    explicit FormSection(const QString &header = {}, QWidget *parent = nullptr);

    QLabel *header() const { return m_header; }
    QLabel *footnote() const { return m_footnote; }
    void setFootnote(const QString &text);

    // Any widget as a row.
    QWidget *addRow(QWidget *row);
    // A title on the leading side (with an optional second line beneath it)
    // and the content on the trailing side.
    QWidget *addLabelled(const QString &title, QWidget *content, const QString &second = {});
    // A switch bound to a Boolean key.
    BrandSwitch *addSwitch(const QString &title, Defaults &defaults, const QString &key);
    BrandSwitch *addSwitch(const QString &title, const QString &second = {});
    // An empty picker; the caller fills and binds it.
    QComboBox *addPicker(const QString &title);
    // Secondary text on a row of its own.
    QLabel *addNote(const QString &text);

    // Text that may come from outside: never rich text.
    static QLabel *plainLabel(const QString &text, QWidget *parent);
    static QLabel *secondaryLabel(const QString &text, QWidget *parent);
    // A path that a wrapping label keeps on one line: no break inside it.
    static QString unbroken(const QString &path);
    // For a form that a page places in a section of its own: the form's
    // column of rows, and rows made as this section makes its own.
    static QVBoxLayout *rowsOf(QWidget *form);
    static QWidget *labelledRow(const QString &title,
                                QWidget *content,
                                const QString &second = {},
                                QWidget *parent = nullptr);
    // A row whose controls the caller lays out side by side; the row is the
    // layout's parent widget.
    static QHBoxLayout *plainRow(QWidget *parent);
    // A picker as wide as its longest choice.
    static QComboBox *makePicker(QWidget *parent = nullptr);
    // A switch drawn for the application's light or dark palette.
    static BrandSwitch *makeSwitch(QWidget *parent = nullptr);
    // The row that holds a control added by this section.
    static QWidget *rowOf(QWidget *control);
    // Scrolls the page so that the widget shows, once the layouts have made
    // room for it.
    static void bringIntoView(QWidget *widget);

private:
    QLabel *m_header = nullptr;
    QWidget *m_frame = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_footnote = nullptr;
};
