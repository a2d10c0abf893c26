#pragma once

#include <QWidget>

#include <functional>

// The drop-down window of the tray item: a frameless popup above other
// windows that leaves the front application in front, and closes on Escape,
// on a click outside it and when it loses focus.
class MenuBarPanel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal Radius = 10;

    explicit MenuBarPanel(QWidget *content);

    // The panel keeps this edge where it is while its height changes.
    enum class Anchor { Top, Bottom };
    void setAnchor(Anchor anchor, int edge);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void keepAnchor();

    Anchor m_anchor = Anchor::Top;
    int m_edge = 0;
    bool m_closed = false;
};
