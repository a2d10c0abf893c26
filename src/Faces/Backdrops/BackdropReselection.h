#pragma once

#include <QObject>
#include <QVariant>

// "Velmarch.backdropFileReselected": the Appearance page posts it with the
// file's path when the user picks the same file again, so views re-read it.
// One shared instance, made at the composition root.
class BackdropReselection final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *Name = "Velmarch.backdropFileReselected";

    using QObject::QObject;

    // The object is the path as a string; anything else is ignored by views.
    void post(const QVariant &object) { emit fileReselected(object); }

signals:
    void fileReselected(const QVariant &object);
};
