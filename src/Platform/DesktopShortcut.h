#pragma once

#include <QObject>
#include <QString>

// A global shortcut that the desktop itself keeps and lets the user choose,
// for sessions where no application can grab keys (Wayland). The application
// only names the action and proposes a trigger.
class DesktopShortcut : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Proposes the trigger in the freedesktop shortcuts form ("CTRL+ALT+LOGO+d");
    // the desktop may ask the user or keep an earlier choice.
    virtual void bind(const QString &preferredTrigger) = 0;
    // The trigger as the desktop describes it; empty until it is bound.
    virtual QString trigger() const = 0;

signals:
    // atMs: when it was pressed, in milliseconds on a clock of the shortcut's
    // own: the desktop's time stamps where it gives them, else the arrival of
    // its word, never the moment the main thread got to it.
    void activated(qint64 atMs);
    void triggerChanged();
};
