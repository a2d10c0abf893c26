#pragma once

#include "Core/Faces/Face.h"

#include <QWidget>

class BrandSwitch;
class FaceListModel;
class QListWidget;
struct SettingsContext;

// The face list (order and on/off) and, below it, each face's own section.
class FacesPage final : public QWidget
{
    Q_OBJECT

public:
    FacesPage(SettingsContext &context, QWidget *parent = nullptr);

    static QString symbol(Face face);

    QListWidget *list() const { return m_list; }
    BrandSwitch *switchFor(Face face) const;

private:
    void addFaceList();
    void addSlots(SettingsContext &context);
    void showFaces();

    FaceListModel *m_faces = nullptr;
    QListWidget *m_list = nullptr;
    QHash<Face, BrandSwitch *> m_switches;
};
