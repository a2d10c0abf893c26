#pragma once

#include "UI/Panels/Glass.h"

#include <QWidget>

class PanelWindowing;

// A floating window that never takes the keyboard focus, so showing it
// never disturbs what the user types: above other windows, on every
// workspace, out of the task bar and the window switcher. It draws glass in
// a rounded rectangle behind its content, which fills it.
class FocuslessPanel final : public QWidget
{
    Q_OBJECT

public:
    // The windowing may be null (no X11): then a plain frameless window
    // with opaque glass. It is not owned and outlives the panel.
    FocuslessPanel(PanelWindowing *windowing, QWidget *content, qreal cornerRadius);

    Glass::Backing backing() const { return m_backing; }
    QWidget *content() const { return m_content; }
    // Moves the panel to the geometry, then shows it without activating.
    void present(const QRect &geometry);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath shape() const;

    PanelWindowing *m_windowing;
    QWidget *m_content;
    qreal m_cornerRadius;
    Glass::Backing m_backing = Glass::Backing::Opaque;
};
