/*
 * Lets the user pick a picture source, a folder or album for it, and the time between pictures.
 * Source and interval are tied to the defaults by SettingsBinding, while the folder and album are
 * written here. Whichever way one of the three source settings changes, Defaults::changed leads to
 * update(), which shows the fitting row and refreshes its content. Albums are listed on the work
 * pool and fill their picker when they arrive.
 */
#include "UI/Settings/Photos/PhotosSettings.h"

#include "Core/Photos/PhotosLibrary.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/WorkPool.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

static const QString s_source = QString::fromLatin1(SettingKey::photosSource);
static const QString s_folder = QString::fromLatin1(SettingKey::photosFolder);
static const QString s_album = QString::fromLatin1(SettingKey::photosAlbum);
static const QString s_interval = QString::fromLatin1(SettingKey::photosInterval);

// Only the last part of the path is shown, "Trips" for "/home/me/Trips"; update() puts the full
// path in the tool tip.
QString PhotosSettings::folderDisplayName(const QString &folder)
{
    return folder.isEmpty() ? tr("None") : QFileInfo(folder).fileName();
}

PhotosSettings::PhotosSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_source(FormSection::makePicker(this))
    , m_folderName(new QLabel(this))
    , m_choose(new QPushButton(tr("Choose…"), this))
    , m_album(FormSection::makePicker(this))
    , m_interval(FormSection::makePicker(this))
{
    QVBoxLayout *rows = FormSection::rowsOf(this);

    m_source->addItem(tr("Nothing"), QString());
    m_source->addItem(tr("A folder"), QStringLiteral("folder"));
    m_source->addItem(PlatformTexts::photosAlbumSource, QStringLiteral("album"));
    rows->addWidget(FormSection::labelledRow(tr("Show"), m_source, {}, this));
    SettingsBinding::bindChoice(*m_source, defaults, s_source);

    auto *folder = new QWidget(this);
    auto *folderLine = new QHBoxLayout(folder);
    folderLine->setContentsMargins(0, 0, 0, 0);
    m_folderName->setTextFormat(Qt::PlainText);
    folderLine->addWidget(m_folderName, 1);
    folderLine->addWidget(m_choose);
    m_folderRow = FormSection::labelledRow(tr("Folder"), folder, {}, this);
    rows->addWidget(m_folderRow);
    connect(m_choose, &QPushButton::clicked, this, &PhotosSettings::chooseFolder);

    m_albumRow = FormSection::labelledRow(tr("Album"), m_album, {}, this);
    rows->addWidget(m_albumRow);
    // Only writes the choice. Selecting the stored album is left to update() and loadAlbums(), as
    // the list is empty until it has been read.
    connect(m_album, &QComboBox::activated, this, [this](int index) {
        m_defaults.setString(s_album, m_album->itemData(index).toString());
    });

    m_interval->addItem(tr("10 seconds"), 10);
    m_interval->addItem(tr("30 seconds"), 30);
    m_interval->addItem(tr("1 minute"), 60);
    m_interval->addItem(tr("5 minutes"), 300);
    rows->addWidget(FormSection::labelledRow(tr("Change every"), m_interval, {}, this));
    SettingsBinding::bindPicker(*m_interval, defaults, s_interval, Defaults::Type::Integer);

    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_source || key == s_folder || key == s_album)
            update();
    });
    update();
}

// Asks isHidden() and not isVisible(), which would be false for both rows as long as the page
// itself isn't on screen.
bool PhotosSettings::folderRowShown() const
{
    return !m_folderRow->isHidden();
}

bool PhotosSettings::albumRowShown() const
{
    return !m_albumRow->isHidden();
}

// Hides QWidget::update() inside this class: a call here sets the rows from the defaults and isn't
// a request to repaint.
void PhotosSettings::update()
{
    const QString source = m_defaults.string(s_source);
    const QString folder = m_defaults.string(s_folder);
    // Taken before the rows are switched below; afterwards it could no longer tell that the album
    // row has just appeared.
    const bool wasAlbum = albumRowShown();
    m_folderRow->setVisible(source == u"folder");
    m_albumRow->setVisible(source == u"album");
    m_folderName->setText(folderDisplayName(folder));
    m_folderName->setToolTip(folder);
    // The list is read each time the album row appears.
    if (source == u"album" && (!wasAlbum || m_album->count() == 0))
        loadAlbums();
    else if (source == u"album")
        m_album->setCurrentIndex(qMax(0, m_album->findData(m_defaults.string(s_album))));
}

// The picker offers just the "Choose…" item while the albums are being read.
void PhotosSettings::loadAlbums()
{
    m_album->clear();
    m_album->addItem(tr("Choose…"), QString());
    WorkPool::run(
        this,
        [] { return PhotosLibrary::albums(); },
        [this](const QList<PhotosLibrary::Album> &albums) {
            // Cleared again because the placeholder is in it by now, and a second read may have
            // filled it as well; otherwise items would appear twice.
            m_album->clear();
            m_album->addItem(tr("Choose…"), QString());
            for (const PhotosLibrary::Album &album : albums)
                m_album->addItem(album.title, album.id);
            // A stored album that is no longer listed gives -1, which becomes 0, the "Choose…"
            // item. The stored value isn't touched, since setting the index doesn't fire
            // activated.
            m_album->setCurrentIndex(qMax(0, m_album->findData(m_defaults.string(s_album))));
        });
}

void PhotosSettings::chooseFolder()
{
    QFileDialog dialog(window());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, tr("Choose"));
    dialog.setWindowTitle(tr("Pictures in this folder and its subfolders are shown."));
    const QString folder = m_defaults.string(s_folder);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    // Cancelling leaves the stored folder as it was. An accepted one is only stored here; the
    // label follows through Defaults::changed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_defaults.setString(s_folder, dialog.selectedFiles().constFirst());
}
