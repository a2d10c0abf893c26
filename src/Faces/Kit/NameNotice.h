#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QAccessibleEvent;
class QAccessibleInterface;
class QWidget;

// Tells a listening screen reader when what a widget shows is named anew:
// looked at after the widget's repaints, at most about once a second, and
// only when the name really changed, so a clock that repaints every frame
// does not flood the reader. The first repaint heard sets the name; while
// no reader listens, repaints are not looked at.
class NameNotice final : public QObject
{
public:
    static constexpr int GapMs = 1000;

    using Name = std::function<QString()>;
    // The element whose name changed; none: the widget's own.
    using About = std::function<QAccessibleInterface *()>;
    // Where change events go: Qt's bridge, or a test's recorder (none
    // restores the bridge). Qt hands events on only while a screen reader
    // listens, which no offscreen test can arrange.
    using Tell = void (*)(QAccessibleEvent *event);

    // Watches the widget's paints for as long as the widget lives.
    NameNotice(QWidget &widget, Name name, About about = {});

    static void setTell(Tell tell);
    // Whether change events reach anyone now: a screen reader, or a test's
    // recorder.
    static bool listened();
    // Hands a change event on to where change events go.
    static void tell(QAccessibleEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void painted();
    void check();

    QWidget &m_widget;
    Name m_name;
    About m_about;
    std::optional<QString> m_last;
    QElapsedTimer m_since;
    QTimer m_timer;
};
