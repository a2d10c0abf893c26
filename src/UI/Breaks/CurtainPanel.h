#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class BreakScene;
class Clock;
class QTimer;
struct Environment;

// One covered screen. Every key stays here: Escape and the cancel command
// skip, everything else is dropped without a beep.
class CurtainPanel final : public QWidget
{
    Q_OBJECT

public:
    CurtainPanel(std::unique_ptr<BreakScene> scene, const Clock &clock);
    ~CurtainPanel() override;

    std::function<void()> onEscape;

    const BreakScene &scene() const { return *m_scene; }
    // The scene's moment now.
    Environment environment() const;
    // A click at a point of the panel; true when it skipped.
    bool press(const QPointF &at);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<BreakScene> m_scene;
    const Clock &m_clock;
    QTimer *m_frames = nullptr;
};
