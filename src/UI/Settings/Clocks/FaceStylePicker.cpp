/*
 * Lists the looks of one face and keeps the selected row in step with that face's style key.
 * Stored changes pass through show, which only moves the index; the user's choice is written as
 * the row's stored name.
 */
#include "UI/Settings/Clocks/FaceStylePicker.h"

#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Settings/FormSection.h"

#include <QComboBox>
#include <QVBoxLayout>

FaceStylePicker::FaceStylePicker(Face face, Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
    , m_defaults(defaults)
    , m_picker(FormSection::makePicker(this))
{
    // Each face has a "Look": a reader hears which one.
    m_picker->setAccessibleName(tr("%1 look").arg(title(face)));
    FormSection::rowsOf(this)->addWidget(FormSection::labelledRow(tr("Look"), m_picker, {}, this));
    for (FaceStyle style : styles(face))
        m_picker->addItem(title(style), storedName(style));
    show();
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == SettingKey::style(m_face))
            show();
    });
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        m_defaults.setString(SettingKey::style(m_face), m_picker->itemData(index).toString());
    });
}

// Hides QWidget::show inside this class: a plain show() here selects the row and does not make the
// widget visible.
void FaceStylePicker::show()
{
    const std::optional<FaceStyle> look = styleIn(m_face, m_defaults);
    // The index in styles serves as the row number, so the rows must stay in that order with
    // nothing inserted. No look gives -1, which leaves the picker without a selection.
    m_picker->setCurrentIndex(look ? int(styles(m_face).indexOf(*look)) : -1);
}
