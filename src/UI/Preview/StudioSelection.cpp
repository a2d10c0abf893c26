/*
 * Resolves the preview's selection against the enabled faces and the configured night mode. A pick
 * is kept even while its face is off; shown() then falls back to the first enabled face, and
 * index() and the stepping build on that result. Callers pass the current list in each time, so no
 * copy of it is held here.
 */
#include "UI/Preview/StudioSelection.h"

#include "Core/Faces/FaceStyle.h"

#include <QObject>

Face StudioSelection::shown(const FaceList &faces) const
{
    const QList<Face> on = faces.enabled();
    if (picked && on.contains(*picked))
        return *picked;
    // Needs at least one enabled face, as first() has nothing to return from an empty list.
    return on.first();
}

qsizetype StudioSelection::index(const FaceList &faces) const
{
    return std::max<qsizetype>(0, faces.enabled().indexOf(shown(faces)));
}

bool StudioSelection::canStepBack(const FaceList &faces) const
{
    return index(faces) > 0;
}

bool StudioSelection::canStepForward(const FaceList &faces) const
{
    return index(faces) < faces.enabled().size() - 1;
}

void StudioSelection::step(const FaceList &faces, int delta)
{
    const QList<Face> on = faces.enabled();
    const qsizetype next = index(faces) + delta;
    // With three faces on and index 2, a step of +1 gives 3 and leaves the pick alone.
    if (next >= 0 && next < on.size())
        picked = on.at(next);
}

void StudioSelection::show(const FaceList &faces, Face face)
{
    if (faces.enabled().contains(face))
        picked = face;
}

bool StudioSelection::night(bool configuredNight) const
{
    return forcedNight.value_or(configuredNight);
}

void StudioSelection::toggleNight(bool configuredNight)
{
    const bool shownNight = night(configuredNight);
    // With day configured, the first toggle forces night and the second clears the override, so
    // the setting is followed again.
    if (shownNight != configuredNight)
        forcedNight.reset();
    else
        forcedNight = !shownNight;
}

void StudioSelection::followOnSet(const FaceList &faces, const QSet<Face> &previousOn)
{
    for (Face face : faces.enabled()) {
        // When several faces are new, the first in list order wins.
        if (!previousOn.contains(face)) {
            picked = face;
            return;
        }
    }
}

void StudioSelection::followKey(const FaceList &faces, const QString &key)
{
    if (key == QLatin1String("worldCities")) {
        show(faces, Face::WorldClocks);
        return;
    }
    for (Face face : {Face::DigitalClock,
                      Face::AnalogClock,
                      Face::NowPlaying,
                      Face::WorldClocks,
                      Face::Calendar}) {
        if (key == styleKey(face)) {
            show(faces, face);
            return;
        }
    }
}

Theme StudioSelection::theme(const QString &themeID, const QString &accentHex, bool night)
{
    return Theme::effective(themeID, accentHex, night);
}

QString StudioSelection::accessibleLabel(Face face, const Theme &theme)
{
    return QObject::tr("Preview: the %1 face in the %2 theme.").arg(title(face), theme.name);
}
