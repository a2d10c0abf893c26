/*
 * Holds a face list in memory and keeps it in step with the defaults in both directions. Edits
 * from set() and move() work on a copy and end in save(), which stores it and signals a real
 * difference. Changes from elsewhere arrive through the defaults' signal and setList(), which
 * writes nothing.
 */
#include "Core/Faces/FaceListModel.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <algorithm>

FaceListModel::FaceListModel(Defaults &defaults,
                             std::function<void()> requestCalendarAccess,
                             QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_requestCalendarAccess(std::move(requestCalendarAccess))
    , m_list(FaceList::read(defaults))
{
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        // Our own save writes the two keys one after the other.
        if (!m_saving && (key == SettingKey::faceOrder || key == SettingKey::facesOn))
            setList(FaceList::read(m_defaults));
    });
}

void FaceListModel::setList(const FaceList &list)
{
    if (list == m_list)
        return;
    m_list = list;
    emit changed();
}

void FaceListModel::set(Face face, bool on)
{
    FaceList next = m_list;
    if (on)
        next.on.insert(face);
    else if (next.enabled() != QList<Face>{face})
        next.on.remove(face);
    save(next);
    // Runs after the save, and also when the calendar was already on.
    if (on && face == Face::Calendar && m_requestCalendarAccess)
        m_requestCalendarAccess();
}

void FaceListModel::move(const QList<int> &fromOffsets, int toOffset)
{
    const QList<Face> &order = m_list.order;
    QList<int> positions;
    // Positions out of range or repeated are dropped, so each face moves at most once.
    for (int position : fromOffsets) {
        if (position >= 0 && position < order.size() && !positions.contains(position))
            positions.append(position);
    }
    std::sort(positions.begin(), positions.end());

    QList<Face> moved;
    QList<Face> rest;
    for (int i = 0; i < order.size(); ++i)
        (positions.contains(i) ? moved : rest).append(order.at(i));
    // The destination is the face that stood at toOffset before the move,
    // unless that face moves too: then the next face that stays.
    qsizetype insertAt = rest.size();
    for (int i = std::max(0, toOffset); i < order.size(); ++i) {
        if (!positions.contains(i)) {
            insertAt = rest.indexOf(order.at(i));
            break;
        }
    }
    // With order A B C D E, moving 0 and 2 to offset 4 leaves B D E; E is at 2 there, so the
    // result is B D A C E.
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(insertAt + i, moved.at(i));

    FaceList next = m_list;
    next.order = rest;
    save(next);
}

void FaceListModel::save(const FaceList &list)
{
    const bool differs = list != m_list;
    m_list = list;
    // Without the flag, a signal between the two writes would pair the new order with the old set.
    m_saving = true;
    m_list.save(m_defaults);
    m_saving = false;
    if (differs)
        emit changed();
}
