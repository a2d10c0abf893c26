#pragma once

#include <QObject>

// The desktop's wish for less motion. Animations that only decorate are
// dropped while it is on; motion stays on when the desktop does not say.
class MotionPreference : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool reduced() const = 0;

signals:
    void reducedChanged(bool reduced);
};

// Null reads as motion on.
inline bool reducesMotion(const MotionPreference *preference)
{
    return preference && preference->reduced();
}
