#pragma once

#include <QObject>

class FoleyMixer;

// Where the interface sounds go: a sink that pulls from the mixer. Having no
// audio device is not an error; the sounds are then silent.
class AudioOutput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Picks the mixer's sample format and starts pulling from it. False when
    // no output could start.
    virtual bool start(FoleyMixer &mixer) = 0;
    virtual void stop() = 0;
    // Stops and forgets the sink, so the next start opens the output device
    // in use then.
    virtual void reset() = 0;
    virtual bool isRunning() const = 0;

signals:
    // The set of outputs or the default output changed.
    void outputsChanged();
};
