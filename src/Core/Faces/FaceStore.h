#pragma once

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceList.h"
#include "Core/Faces/FaceStyle.h"

#include <QHash>
#include <QList>
#include <QObject>

class Defaults;

// The display's own state: the enabled faces, the one on screen, the look of
// each face and the direction of the last look change. It follows every
// change of the defaults.
class FaceStore final : public QObject
{
    Q_OBJECT

public:
    explicit FaceStore(Defaults &defaults, QObject *parent = nullptr);

    const QList<Face> &faces() const { return m_faces; }
    int index() const { return m_index; }
    Face currentFace() const { return m_faces.at(m_index); }
    const QHash<Face, FaceStyle> &styles() const { return m_styles; }
    int styleStep() const { return m_styleStep; }

    // Re-reads looks and face list; runs on every change of the defaults.
    void reload();
    // To a neighbouring face, remembered under "currentFace"; no wrap-around.
    bool move(int by);
    // Steps the current face's look, wrapping round; false for a face
    // without looks.
    bool cycleStyle(int step);
    // Jumps to an enabled face without remembering it.
    void show(Face face);

signals:
    void changed();

private:
    QHash<Face, FaceStyle> resolvedStyles() const;
    std::optional<Face> storedCurrentFace() const;

    Defaults &m_defaults;
    QList<Face> m_faces;
    int m_index = 0;
    QHash<Face, FaceStyle> m_styles;
    int m_styleStep = 1;
};
