#pragma once

#include "Core/Faces/Face.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

class Defaults;

// The user's face order and the faces switched on, as stored under
// "faceOrder" and "facesOn". Every read repairs what is stored: the order
// always holds every face once, and at least one face is on.
struct FaceList
{
    QList<Face> order;
    QSet<Face> on;

    static const QSet<Face> &defaultOn();

    static FaceList fromStored(const std::optional<QStringList> &order,
                               const std::optional<QStringList> &on);
    // A missing key, or one that holds no list of strings, reads as absent.
    static FaceList read(const Defaults &defaults);
    void save(Defaults &defaults) const;

    // The faces of order that are on; never empty.
    QList<Face> enabled() const;

    friend bool operator==(const FaceList &, const FaceList &) = default;
};
