#pragma once

#include <QWidget>

class Defaults;
class QComboBox;
class QLabel;
class QPushButton;

// The photos face's page: where the pictures come from and how long each
// stays. Albums are the folders of the Pictures folder.
class PhotosSettings final : public QWidget
{
    Q_OBJECT

public:
    PhotosSettings(Defaults &defaults, QWidget *parent = nullptr);

    QComboBox *source() const { return m_source; }
    QLabel *folderName() const { return m_folderName; }
    QPushButton *chooseButton() const { return m_choose; }
    QComboBox *album() const { return m_album; }
    QComboBox *interval() const { return m_interval; }
    bool folderRowShown() const;
    bool albumRowShown() const;

    // "None" while no folder is chosen, else the folder's own name.
    static QString folderDisplayName(const QString &folder);

private:
    void update();
    void chooseFolder();
    void loadAlbums();

    Defaults &m_defaults;
    QComboBox *m_source;
    QLabel *m_folderName;
    QPushButton *m_choose;
    QComboBox *m_album;
    QComboBox *m_interval;
    QWidget *m_folderRow = nullptr;
    QWidget *m_albumRow = nullptr;
};
