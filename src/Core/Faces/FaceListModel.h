#pragma once

#include "Core/Faces/FaceList.h"

#include <QObject>

#include <functional>

class Defaults;

// The one editable copy of the face list for settings, preview and welcome.
// It writes every edit straight back and follows a list written by anyone
// else ("faceOrder" or "facesOn" changed by a pack or another process).
class FaceListModel final : public QObject
{
    Q_OBJECT

public:
    // requestCalendarAccess runs when the calendar face is switched on.
    explicit FaceListModel(Defaults &defaults,
                           std::function<void()> requestCalendarAccess = {},
                           QObject *parent = nullptr);

    const FaceList &list() const { return m_list; }
    // Does not save; for reloading after another writer.
    void setList(const FaceList &list);

    // The last enabled face can never be switched off. Saves either way.
    void set(Face face, bool on);
    // Moves the faces at the positions, as one block in their order, to just
    // before the face at toOffset (the end when it equals the count); saves.
    void move(const QList<int> &fromOffsets, int toOffset);

signals:
    void changed();

private:
    // Saves even an unchanged list; tells observers only of a change.
    void save(const FaceList &list);

    Defaults &m_defaults;
    std::function<void()> m_requestCalendarAccess;
    FaceList m_list;
    bool m_saving = false;
};
