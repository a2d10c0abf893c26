#pragma once

#include "Core/Boards/WidgetBoard.h"

#include <QWidget>

#include <functional>

class FormSection;
class QComboBox;
class QToolButton;
class QPushButton;

// The section of the Widgets page that edits one widget: its size, look,
// glass, tint and place, and its removal. It keeps nothing: each edit goes
// to the page as a change of the freshly read board, which finds the widget
// again by its id, and the page builds a new inspector from what is stored.
class WidgetInspector final : public QWidget
{
    Q_OBJECT

public:
    using Change = std::function<void(WidgetBoard &)>;
    using Write = std::function<void(const Change &)>;

    WidgetInspector(const WidgetInstance &widget,
                    const WidgetBoard &board,
                    Write write,
                    QWidget *parent = nullptr);

    FormSection *section() const { return m_section; }
    QComboBox *sizePicker() const { return m_size; }
    // Null when the kind has fewer than two looks.
    QComboBox *lookPicker() const { return m_look; }
    QComboBox *glassPicker() const { return m_glass; }
    // Null when the widget takes no tint.
    QComboBox *tintPicker() const { return m_tint; }
    // Left, up, down, right.
    const QList<QToolButton *> &placeButtons() const { return m_place; }
    QPushButton *removeButton() const { return m_remove; }

private:
    // Applies an edit to the widget with this id on the stored board.
    void change(const std::function<void(WidgetInstance &)> &edit);

    QUuid m_id;
    Write m_write;
    FormSection *m_section;
    QComboBox *m_size = nullptr;
    QComboBox *m_look = nullptr;
    QComboBox *m_glass = nullptr;
    QComboBox *m_tint = nullptr;
    QList<QToolButton *> m_place;
    QPushButton *m_remove = nullptr;
};
