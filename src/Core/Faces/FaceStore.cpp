/*
 * Tracks which enabled face is showing and which look each face has. The constructor and reload()
 * derive this from the defaults, while move() and cycleStyle() change it and write the choice
 * back. show() changes only the position in memory. The index must always fit the face list, which
 * holds because enabled() never returns an empty one.
 */
#include "Core/Faces/FaceStore.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

FaceStore::FaceStore(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_faces(FaceList::read(defaults).enabled())
    , m_styles(resolvedStyles())
{
    // A stored face that is unknown or switched off leaves the index at 0.
    const std::optional<Face> current = storedCurrentFace();
    if (current && m_faces.contains(*current))
        m_index = int(m_faces.indexOf(*current));
    connect(&m_defaults, &Defaults::defaultsChanged, this, &FaceStore::reload);
}

QHash<Face, FaceStyle> FaceStore::resolvedStyles() const
{
    QHash<Face, FaceStyle> result;
    for (Face face : allFaces()) {
        if (const std::optional<FaceStyle> style = styleIn(face, m_defaults))
            result.insert(face, *style);
    }
    return result;
}

std::optional<Face> FaceStore::storedCurrentFace() const
{
    const std::optional<QString> name = m_defaults.storedString(SettingKey::currentFace);
    return name ? faceFromStoredName(*name) : std::nullopt;
}

void FaceStore::reload()
{
    bool didChange = false;
    const QHash<Face, FaceStyle> styles = resolvedStyles();
    if (styles != m_styles) {
        m_styles = styles;
        didChange = true;
    }

    const QList<Face> faces = FaceList::read(m_defaults).enabled();
    if (faces != m_faces) {
        // Taken before the list is replaced, since the fallback indexes the old one. The stored
        // face wins over one reached by show(), so a changed list can move the display back to it.
        const Face target = storedCurrentFace().value_or(m_faces.at(m_index));
        m_faces = faces;
        const qsizetype position = faces.indexOf(target);
        // If the target is gone, the index is kept but clamped: index 4 with three faces left
        // becomes 2.
        m_index = position >= 0 ? int(position) : std::min(m_index, int(faces.size()) - 1);
        didChange = true;
    }

    if (didChange)
        emit changed();
}

bool FaceStore::move(int by)
{
    // Widened to 64 bits so that a large step cannot overflow the addition.
    const qint64 next = qint64(m_index) + by;
    if (next < 0 || next >= m_faces.size() || next == m_index)
        return false;
    m_index = int(next);
    m_defaults.setString(SettingKey::currentFace, storedName(m_faces.at(m_index)));
    emit changed();
    return true;
}

bool FaceStore::cycleStyle(int step)
{
    const Face face = currentFace();
    const std::optional<FaceStyle> current = styleIn(face, m_defaults);
    const std::optional<FaceStyle> next = styleAfter(face, current, step);
    // A step that is a multiple of the number of looks lands on the same one and counts as no
    // change.
    if (!next || next == current)
        return false;
    // The direction changes before the look, so the slide already knows it.
    m_styleStep = step;
    m_defaults.setString(SettingKey::style(face), storedName(*next));
    m_styles.insert(face, *next);
    emit changed();
    return true;
}

void FaceStore::show(Face face)
{
    const qsizetype position = m_faces.indexOf(face);
    if (position < 0 || position == m_index)
        return;
    m_index = int(position);
    emit changed();
}
