#pragma once

#include "Faces/Backdrops/Backdrop.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <functional>

class BackdropChooser;
class BackdropReselection;
class BrandSwitch;
class Defaults;
class FaceListModel;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimeEdit;
struct Theme;

// How the display looks: palette and accent, backdrop, type, the owl, night
// and screen care, and the theme pack export and import. Every control writes its key at once, except the backdrop
// picker, which goes through the chooser.
class AppearanceSettings final : public QWidget
{
    Q_OBJECT

public:
    AppearanceSettings(Defaults &defaults,
                       BackdropChooser *chooser,
                       BackdropReselection *reselection,
                       QWidget *parent = nullptr);

    // Six upper-case hex digits, each channel rounded half away from zero.
    static QString accentHex(const QColor &color);
    static QString accentNote(const QString &themeID, const QString &customAccent);
    static QString nightNote(const Defaults &defaults, const QDateTime &now, const QLocale &locale);

    void selectBackdrop(Backdrop kind, bool chooseNewFile);
    void setAccent(const QColor &color);

    // The file panels of the theme pack; each answers an empty path when
    // cancelled. The standard ones are modal file dialogs.
    struct PackPanels
    {
        std::function<QString(const QString &proposedName)> save;
        std::function<QString()> open;
    };
    void setPackPanels(PackPanels panels) { m_panels = std::move(panels); }
    // Reloaded after an import, so the Faces page and the preview follow.
    void setFaceList(FaceListModel *faces) { m_faces = faces; }
    void exportPack();
    void importPack();
    // Reads, checks and applies the pack at a path, as the Import… button does.
    void importPackFrom(const QString &path);

    QAbstractButton *swatch(const QString &themeID) const;
    QLabel *paletteName() const { return m_paletteName; }
    QPushButton *usePalettes() const { return m_usePalettes; }
    QPushButton *accentWell() const { return m_accentWell; }
    QLabel *accentFootnote() const { return m_accentNote; }
    QComboBox *backdropPicker() const { return m_backdrop; }
    QWidget *fileRow() const { return m_fileRow; }
    QLabel *fileName() const { return m_fileName; }
    QPushButton *chooseFile() const { return m_choose; }
    QLabel *backdropProblem() const { return m_problem; }
    QLabel *backdropFootnote() const { return m_backdropNote; }
    QComboBox *typeface() const { return m_typeface; }
    QSlider *size() const { return m_size; }
    QLabel *sizeValue() const { return m_sizeValue; }
    QComboBox *owl() const { return m_owl; }
    QComboBox *nightMode() const { return m_nightMode; }
    QTimeEdit *nightFrom() const { return m_from; }
    QTimeEdit *nightUntil() const { return m_until; }
    QLabel *nightFootnote() const { return m_nightNote; }
    BrandSwitch *burnInShift() const { return m_shift; }
    QComboBox *displayOff() const { return m_displayOff; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *exportButton() const { return m_export; }
    // Hidden while there is no message.
    QLabel *packMessage() const { return m_packMessage; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void addLook();
    void addBackdrop();
    void addTypography();
    void addMascot();
    void addNight();
    void addScreenCare();
    void addThemePack();
    void showPackMessage(const QString &text);
    void showLook();
    void showBackdrop();
    void showNight();

    Defaults &m_defaults;
    BackdropChooser *m_chooser = nullptr;
    BackdropReselection *m_reselection = nullptr;
    QList<QAbstractButton *> m_swatches;
    QLabel *m_paletteName = nullptr;
    QPushButton *m_usePalettes = nullptr;
    QPushButton *m_accentWell = nullptr;
    QLabel *m_accentNote = nullptr;
    QComboBox *m_backdrop = nullptr;
    QWidget *m_fileRow = nullptr;
    QLabel *m_fileTitle = nullptr;
    QLabel *m_fileName = nullptr;
    QPushButton *m_choose = nullptr;
    QWidget *m_blurRow = nullptr;
    QWidget *m_dimRow = nullptr;
    QLabel *m_problem = nullptr;
    QLabel *m_backdropNote = nullptr;
    QComboBox *m_typeface = nullptr;
    QSlider *m_size = nullptr;
    QLabel *m_sizeValue = nullptr;
    QComboBox *m_owl = nullptr;
    QComboBox *m_nightMode = nullptr;
    QTimeEdit *m_from = nullptr;
    QTimeEdit *m_until = nullptr;
    QLabel *m_nightNote = nullptr;
    BrandSwitch *m_shift = nullptr;
    QComboBox *m_displayOff = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_export = nullptr;
    QLabel *m_packMessage = nullptr;
    PackPanels m_panels;
    FaceListModel *m_faces = nullptr;
};
