/*
 * Converts between two stored lists of names and a face order with a set of enabled faces. Reading
 * goes through fromStored(), which drops unknown names and fills the gaps; save() writes both
 * lists back from the order, and enabled() gives the faces to show.
 */
#include "Core/Faces/FaceList.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

const QSet<Face> &FaceList::defaultOn()
{
    static const QSet<Face> faces = {Face::Away,
                                     Face::DigitalClock,
                                     Face::AnalogClock,
                                     Face::WorldClocks,
                                     Face::Timers,
                                     Face::Board1};
    return faces;
}

FaceList FaceList::fromStored(const std::optional<QStringList> &order,
                              const std::optional<QStringList> &on)
{
    // With both lists absent, the order becomes allFaces() and the set becomes defaultOn(). A face
    // that is in the stored order but not in the stored set stays off.
    FaceList list;
    list.order = knownFaces(order);
    const QList<Face> known = list.order;
    for (Face face : knownFaces(on))
        list.on.insert(face);
    // A face missing from the stored order is new to this user: it joins at
    // the end, switched on when it is on by default.
    for (Face face : allFaces()) {
        if (known.contains(face))
            continue;
        list.order.append(face);
        if (defaultOn().contains(face))
            list.on.insert(face);
    }
    // Reached when the stored order already names every default face and the other list names
    // none.
    if (list.on.isEmpty())
        list.on.insert(Face::Away);
    return list;
}

FaceList FaceList::read(const Defaults &defaults)
{
    return fromStored(defaults.storedStringList(SettingKey::faceOrder),
                      defaults.storedStringList(SettingKey::facesOn));
}

void FaceList::save(Defaults &defaults) const
{
    QStringList orderNames;
    QStringList onNames;
    // Walking the order, not the set, gives both lists a stable sequence; a face missing from the
    // order is not written.
    for (Face face : order) {
        orderNames.append(storedName(face));
        if (on.contains(face))
            onNames.append(storedName(face));
    }
    defaults.setStringList(SettingKey::faceOrder, orderNames);
    defaults.setStringList(SettingKey::facesOn, onNames);
}

QList<Face> FaceList::enabled() const
{
    QList<Face> faces;
    for (Face face : order) {
        if (on.contains(face))
            faces.append(face);
    }
    if (faces.isEmpty())
        faces.append(Face::Away);
    return faces;
}
