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
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

static const QString s_source = QString::fromLatin1(SettingKey::photosSource);
static const QString s_folder = QString::fromLatin1(SettingKey::photosFolder);
static const QString s_album = QString::fromLatin1(SettingKey::photosAlbum);
static const QString s_interval = QString::fromLatin1(SettingKey::photosInterval);

QString PhotosSettings::folderDisplayName(const QString &folder)
{
    return folder.isEmpty() ? tr("None") : QFileInfo(folder).fileName();
}

PhotosSettings::PhotosSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_source(new QComboBox(this))
    , m_folderRow(new QWidget(this))
    , m_folderName(new QLabel(m_folderRow))
    , m_choose(new QPushButton(tr("Choose…"), m_folderRow))
    , m_albumRow(new QWidget(this))
    , m_album(new QComboBox(m_albumRow))
    , m_interval(new QComboBox(this))
{
    auto *form = new QFormLayout(this);
    FormSection::tidy(*form);
    form->setContentsMargins(0, 0, 0, 0);

    m_source->addItem(tr("Nothing"), QString());
    m_source->addItem(tr("A folder"), QStringLiteral("folder"));
    m_source->addItem(PlatformTexts::photosAlbumSource, QStringLiteral("album"));
    form->addRow(tr("Show"), m_source);
    SettingsBinding::bindChoice(*m_source, defaults, s_source);

    auto *folderLine = new QHBoxLayout(m_folderRow);
    folderLine->setContentsMargins(0, 0, 0, 0);
    m_folderName->setTextFormat(Qt::PlainText);
    folderLine->addWidget(m_folderName, 1);
    folderLine->addWidget(m_choose);
    form->addRow(tr("Folder"), m_folderRow);
    connect(m_choose, &QPushButton::clicked, this, &PhotosSettings::chooseFolder);

    auto *albumLine = new QHBoxLayout(m_albumRow);
    albumLine->setContentsMargins(0, 0, 0, 0);
    albumLine->addWidget(m_album, 1);
    form->addRow(tr("Album"), m_albumRow);
    connect(m_album, &QComboBox::activated, this, [this](int index) {
        m_defaults.setString(s_album, m_album->itemData(index).toString());
    });

    m_interval->addItem(tr("10 seconds"), 10);
    m_interval->addItem(tr("30 seconds"), 30);
    m_interval->addItem(tr("1 minute"), 60);
    m_interval->addItem(tr("5 minutes"), 300);
    form->addRow(tr("Change every"), m_interval);
    SettingsBinding::bindPicker(*m_interval, defaults, s_interval, Defaults::Type::Integer);

    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_source || key == s_folder || key == s_album)
            update();
    });
    update();
}

bool PhotosSettings::folderRowShown() const
{
    return !m_folderRow->isHidden();
}

bool PhotosSettings::albumRowShown() const
{
    return !m_albumRow->isHidden();
}

void PhotosSettings::update()
{
    const QString source = m_defaults.string(s_source);
    const QString folder = m_defaults.string(s_folder);
    auto *form = static_cast<QFormLayout *>(layout());
    const bool wasAlbum = albumRowShown();
    form->setRowVisible(m_folderRow, source == u"folder");
    form->setRowVisible(m_albumRow, source == u"album");
    m_folderName->setText(folderDisplayName(folder));
    m_folderName->setToolTip(folder);
    // The list is read each time the album row appears.
    if (source == u"album" && (!wasAlbum || m_album->count() == 0))
        loadAlbums();
    else if (source == u"album")
        m_album->setCurrentIndex(qMax(0, m_album->findData(m_defaults.string(s_album))));
}

void PhotosSettings::loadAlbums()
{
    m_album->clear();
    m_album->addItem(tr("Choose…"), QString());
    auto *watcher = new QFutureWatcher<QList<PhotosLibrary::Album>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_album->clear();
        m_album->addItem(tr("Choose…"), QString());
        for (const PhotosLibrary::Album &album : watcher->result())
            m_album->addItem(album.title, album.id);
        m_album->setCurrentIndex(qMax(0, m_album->findData(m_defaults.string(s_album))));
    });
    watcher->setFuture(
        QtConcurrent::run(&WorkPool::shared(), [] { return PhotosLibrary::albums(); }));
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_defaults.setString(s_folder, dialog.selectedFiles().constFirst());
}
