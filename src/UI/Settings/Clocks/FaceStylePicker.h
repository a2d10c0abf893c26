#pragma once

#include "Core/Faces/Face.h"

#include <QWidget>

class Defaults;
class QComboBox;

// The "Look" picker of a face's settings section: one row per look the face
// offers. It shows the stored look as the face reads it, and writes only
// when the user picks a row.
class FaceStylePicker final : public QWidget
{
    Q_OBJECT

public:
    FaceStylePicker(Face face, Defaults &defaults, QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }

private:
    void show();

    Face m_face;
    Defaults &m_defaults;
    QComboBox *m_picker;
};
