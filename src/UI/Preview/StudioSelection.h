#pragma once

#include "Core/Faces/FaceList.h"
#include "Core/Look/Theme.h"

#include <QSet>
#include <QString>

#include <optional>

// What the settings preview shows: the face the user stepped to and a forced
// day or night. The settings window owns it so it outlives page switches; the
// preview only edits it and never writes a setting.
struct StudioSelection
{
    // None, or a face that is off, means the first face that is on.
    std::optional<Face> picked;
    // None follows the night mode.
    std::optional<bool> forcedNight;

    friend bool operator==(const StudioSelection &, const StudioSelection &) = default;

    Face shown(const FaceList &faces) const;
    // The position of the shown face among the faces that are on.
    qsizetype index(const FaceList &faces) const;
    bool canStepBack(const FaceList &faces) const;
    bool canStepForward(const FaceList &faces) const;
    // One face back (-1) or forward (+1); never wraps round.
    void step(const FaceList &faces, int delta);
    // Picks the face only while it is on.
    void show(const FaceList &faces, Face face);

    bool night(bool configuredNight) const;
    // Flips what is shown; landing on what the night mode shows anyway drops
    // the override.
    void toggleNight(bool configuredNight);

    // After the on-set changed: a face just switched on comes into view.
    void followOnSet(const FaceList &faces, const QSet<Face> &previousOn);
    // After a stored key changed: a look or the cities bring their face.
    void followKey(const FaceList &faces, const QString &key);

    // The palette drawn: the night one at night, else the day palette with
    // the custom accent made readable.
    static Theme theme(const QString &themeID, const QString &accentHex, bool night);
    static QString accessibleLabel(Face face, const Theme &theme);
};
