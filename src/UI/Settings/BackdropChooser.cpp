/*
 * Leads from the wish for a backdrop to a checked file path through asynchronous steps, which come
 * in as two functions. choose() ends whatever ran before, then checks the path offered for reuse
 * or goes straight to pickFile(), which opens the panel and checks its answer. Each callback keeps
 * the generation it was started under and does nothing once m_generation has moved on, so a late
 * answer can't commit. m_handle holds the step in progress, and replacing it abandons that step.
 */
#include "UI/Settings/BackdropChooser.h"

#include "Faces/Backdrops/BackdropMediaLoad.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

// A picture is checked as a one-pixel thumbnail, so the check stays cheap.
constexpr int CheckPixels = 1;

QObject *loadCheck(Backdrop kind, const QString &path, BackdropChooser::Done done)
{
    auto *load = new BackdropMediaLoad(kind, QUrl::fromLocalFile(path), CheckPixels);
    // The load is its own context object, so deleting it also drops this callback. It has no
    // parent: either this callback or the chooser, through the returned handle, frees it.
    QObject::connect(load, &BackdropMediaLoad::finished, load, [load, done] {
        const bool usable = load->result().has_value();
        // Deferred, because the load is still emitting its signal here.
        load->deleteLater();
        done(usable);
    });
    load->start();
    return load;
}

QObject *filePanel(Backdrop kind, BackdropChooser::Picked picked)
{
    // Not native, so that abandoning the choice can close it reliably.
    auto *dialog = new QFileDialog(nullptr, BackdropChooser::panelMessage(kind));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (kind == Backdrop::Photo) {
        QStringList types;
        for (const QByteArray &type : QImageReader::supportedMimeTypes())
            types.append(QString::fromLatin1(type));
        dialog->setMimeTypeFilters(types);
    } else {
        dialog->setNameFilter(QStringLiteral("Videos (*.mp4 *.mov *.m4v *.webm *.mkv)"));
    }
    // Captured by value: the flag that counts is the copy inside the mutable lambda, which lets
    // the first answer through and swallows later ones.
    bool answered = false;
    QObject::connect(dialog,
                     &QFileDialog::finished,
                     dialog,
                     [dialog, picked, answered](int result) mutable {
                         if (std::exchange(answered, true))
                             return;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty())
                             picked(files.first());
                         else
                             picked(std::nullopt);
                     });
    dialog->open();
    return dialog;
}

} // namespace

BackdropChooser::BackdropChooser(QObject *parent)
    : BackdropChooser(loadCheck, filePanel, parent)
{}

BackdropChooser::BackdropChooser(Check check, Pick pick, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
    , m_pick(std::move(pick))
{}

// The generation moves first, so a callback set off by the deletion already counts as stale.
BackdropChooser::~BackdropChooser()
{
    ++m_generation;
    delete m_handle;
}

QString BackdropChooser::panelMessage(Backdrop kind)
{
    return kind == Backdrop::Video ? tr("Choose a video to loop silently behind the faces.")
                                   : tr("Choose a picture to show behind the faces.");
}

QString BackdropChooser::problemFor(Backdrop kind, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (kind == Backdrop::Video)
        return QStringLiteral("“") + name
               + QStringLiteral("” could not be played. Choose a movie with a video track and a "
                                "duration greater than zero.");
    return QStringLiteral("“") + name + QStringLiteral("” could not be opened as a picture.");
}

void BackdropChooser::choose(Backdrop kind, const std::optional<QString> &reusing, Commit commit)
{
    // cancel() raises the generation and the next line raises it again: from 4 it goes to 5, then
    // 6, and a callback still holding 4 is ignored.
    cancel();
    const quint64 generation = ++m_generation;
    m_pending = true;
    if (!reusing) {
        pickFile(kind, commit, generation);
        return;
    }
    // A reused file that fails the check opens the panel without reporting a problem. A Check has
    // to return its handle before it calls Done, since the handle is stored only after the call.
    setHandle(
        m_check(kind, *reusing, [this, kind, commit, generation, path = *reusing](bool usable) {
            if (generation != m_generation)
                return;
            if (!usable) {
                pickFile(kind, commit, generation);
                return;
            }
            m_pending = false;
            commit(path);
        }));
}

void BackdropChooser::pickFile(Backdrop kind, Commit commit, quint64 generation)
{
    setHandle(m_pick(kind, [this, kind, commit, generation](const std::optional<QString> &path) {
        if (generation != m_generation)
            return;
        if (!path) {
            m_pending = false;
            return;
        }
        // The path is copied into the callback, because the reference is only good during this
        // call while the check answers later. Storing the new handle also hides the panel.
        setHandle(m_check(kind, *path, [this, kind, commit, generation, file = *path](bool usable) {
            if (generation != m_generation)
                return;
            m_pending = false;
            if (usable)
                commit(file);
            else
                setProblem(problemFor(kind, file));
        }));
    }));
}

void BackdropChooser::cancel()
{
    ++m_generation;
    m_pending = false;
    setHandle(nullptr);
    setProblem(std::nullopt);
}

void BackdropChooser::setHandle(QObject *handle)
{
    // The old handle's own callback may be what runs now: let it finish first.
    if (m_handle && m_handle != handle) {
        if (auto *panel = qobject_cast<QWidget *>(m_handle.data()))
            panel->hide();
        m_handle->deleteLater();
    }
    m_handle = handle;
}

void BackdropChooser::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    emit problemChanged();
}
