#pragma once

#include "Core/Faces/FaceListModel.h"
#include "Core/Faces/FaceStore.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Look/NightMode.h"
#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Sound/FoleyRule.h"
#include "Core/Sound/FoleySynthesis.h"
#include "Platform/Foley.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/ManualClock.h"
#include "UI/Display/BurnIn.h"
#include "UI/Display/MotionClock.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>

// Everything a display needs, over fakes: a settings folder of its own, a
// sound player whose samples the test pulls, and clocks the test moves.
struct DisplayRig
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    FakeCallDetector calls;
    FakeAudioOutput *output = new FakeAudioOutput;
    Foley foley{defaults, std::unique_ptr<AudioOutput>(output), calls};
    ManualClock clock;
    MotionTime motionNow = MotionTime{} + std::chrono::hours(1000);
    MotionClock motion = [this] { return motionNow; };
    std::unique_ptr<FaceStore> faces;
    std::unique_ptr<FaceListModel> faceList;
    JobStore jobs;

    explicit DisplayRig(const QStringList &on = {"away", "digitalClock", "analogClock", "weather"},
                        const QString &current = QStringLiteral("digitalClock"))
    {
        // Faces missing from the order would join it, switched on by default.
        QStringList order = on;
        for (Face face : allFaces())
            if (!order.contains(storedName(face)))
                order.append(storedName(face));
        defaults.setStringList("faceOrder", order);
        defaults.setStringList("facesOn", on);
        defaults.setString("currentFace", current);
        faces = std::make_unique<FaceStore>(defaults);
        faceList = std::make_unique<FaceListModel>(defaults);
    }

    void advance(std::chrono::milliseconds span) { motionNow += span; }

    // Whether the next samples the output gives are the sound at the volume,
    // then the rest of it is drained.
    bool heard(FoleySound sound)
    {
        const std::vector<float> samples = FoleySynthesis::samples(sound);
        const std::vector<float> pulled = output->pull(qint64(samples.size()));
        const float factor = float(FoleyRule::volume(defaults) * gain(sound));
        bool any = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(pulled[i] - samples[i] * factor) > 1e-5f)
                return false;
            any = any || pulled[i] != 0;
        }
        return any;
    }
    // Whether anything is playing at all.
    bool silent()
    {
        for (float sample : output->pull(4410))
            if (sample != 0)
                return false;
        return true;
    }
};

inline void sendMouse(QWidget &widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                     : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}
