#pragma once

#include <QString>

// Desktop notifications: a title shown now, with the desktop's alarm sound.
// Without a notification service nothing shows and nothing fails.
class Notifications
{
public:
    virtual ~Notifications() = default;
    virtual void post(const QString &title) = 0;
};
