#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Faces/Builder/FaceView.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Defaults;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The sheet that adds a widget: every kind by category, each live at the
// small, medium and large sizes on the board's own card. A click on a size
// adds it through the page; the sheet stays open and reports in its footer.
class WidgetGallery final : public QDialog
{
    Q_OBJECT

public:
    using Add = std::function<bool(WidgetKind, WidgetSize)>;
    static constexpr qreal Unit = 84;

    // Context, settings and clock outlive the sheet.
    WidgetGallery(const WidgetBoard &board,
                  const QString &boardTitle,
                  const FaceView::Context &context,
                  const Defaults &defaults,
                  Clock &clock,
                  Add add,
                  QWidget *parent = nullptr);
    ~WidgetGallery() override;

    // The board after a change; the size buttons and footer follow it.
    void setBoard(const WidgetBoard &board);

    std::optional<WidgetCategory> category() const { return m_category; }
    void setCategory(std::optional<WidgetCategory> category);
    void setQuery(const QString &query);
    QList<WidgetKind> shownKinds() const { return m_shown; }
    QString footer() const;
    // The add button of a kind at a size, when that kind is listed.
    QPushButton *button(WidgetKind kind, WidgetSize size) const;
    // Previews that carry a live widget now: only the rows in view do.
    int livePreviews() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row;
    class Preview;

    void rebuildList();
    void refreshButtons();
    void startVisiblePreviews();
    void clicked(WidgetKind kind, WidgetSize size);

    WidgetBoard m_board;
    QString m_boardTitle;
    FaceView::Context m_context;
    const Defaults &m_defaults;
    Clock &m_clock;
    Add m_add;

    std::optional<WidgetCategory> m_category;
    QString m_query;
    std::optional<QString> m_added;
    QList<WidgetKind> m_shown;

    QLineEdit *m_search;
    QListWidget *m_sidebar;
    QScrollArea *m_scroll;
    QWidget *m_list = nullptr;
    QList<Row *> m_rows;
    QLabel *m_footer;
    // Keeps what is playing current for the music previews while open.
    std::shared_ptr<void> m_following;
};
