/*
 * Makes the bundled typefaces known to Qt by one of two routes: copied into a folder that
 * fontconfig scans, or loaded one by one from the application's resources. useFolder() has to come
 * first, because startRegistering() starts no worker once a folder has been handed over.
 * registerAll() is where the routes meet: it collects the worker's result, accepts the folder's
 * fonts if the database lists them, or loads the files itself, then keeps the failure count for
 * later calls.
 */
#include "Faces/Kit/Fonts.h"

#include "Core/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QtDebug>

#include <fontconfig/fontconfig.h>

#include <atomic>

#include <future>
#include <mutex>
#include <optional>

static const char *const s_files[] = {
    ":/fonts/Inter-Regular.otf",
    ":/fonts/Inter-Bold.otf",
    ":/fonts/Nunito-Regular.woff",
    ":/fonts/Nunito-Bold.woff",
    ":/fonts/DejaVuSansCondensed.ttf",
    ":/fonts/DejaVuSansCondensed-Bold.ttf",
    ":/fonts/DejaVuSerif.ttf",
    ":/fonts/DejaVuSerif-Bold.ttf",
    ":/fonts/DejaVuSansMono.ttf",
    ":/fonts/DejaVuSansMono-Bold.ttf",
    ":/fonts/LeagueSpartan-Regular.otf",
    ":/fonts/LeagueSpartan-Bold.otf",
    ":/fonts/DSEG7Classic-Regular.ttf",
    ":/fonts/DSEG7Classic-Bold.ttf",
    ":/fonts/NotoSansDevanagari-Regular.ttf",
    ":/fonts/NotoSansDevanagari-Bold.ttf",
    ":/fonts/NotoSansGurmukhi-Regular.ttf",
    ":/fonts/NotoSansGurmukhi-Bold.ttf",
    ":/fonts/NotoSansGujarati-Regular.ttf",
    ":/fonts/NotoSansGujarati-Bold.ttf",
};

namespace {

int registerFiles()
{
    int failed = 0;
    for (const char *file : s_files) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            qWarning("Fonts: could not load %s", file);
            ++failed;
        }
    }
    return failed;
}

// The files were handed to the font configuration as a folder.
std::atomic<bool> s_inFolder = false;

// The mutex guards both fields. `pending` holds a worker's result until it is collected;
// `failures`, once set, means registration is over and is never cleared.
struct Registration
{
    std::mutex mutex;
    std::optional<std::future<int>> pending;
    std::optional<int> failures;
};

// Built on first use, once even when threads race. A future from std::async waits in its
// destructor, so an uncollected worker holds up process exit.
Registration &registration()
{
    static Registration instance;
    return instance;
}

} // namespace

QString Fonts::cacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value is ignored: "cache" gives .cache/velmarch/fonts under the home folder, not
    // a path that depends on the working directory.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/velmarch/fonts");
}

bool Fonts::useFolder(const QString &folder)
{
    if (s_inFolder)
        return true;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    for (const char *file : s_files) {
        QFile source(QString::fromLatin1(file));
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        const QFileInfo kept(target);
        // Only the size is compared, not the contents. A symbolic link is always replaced, even
        // when its target has the right size.
        if (kept.isFile() && !kept.isSymLink() && kept.size() == source.size())
            continue;
        // Written whole or not at all, so a half file is never read; a write of it cut short
        // before left its copy.
        FileWrite::removeLeftovers(target);
        if (!source.open(QIODevice::ReadOnly)
            || !FileWrite::write(target, source.readAll(), FileWrite::Existing::Replace).ok()) {
            qWarning("Fonts: could not keep %s in %s", file, qPrintable(folder));
            return false;
        }
    }
    const QByteArray path = QFile::encodeName(folder);
    // Null means fontconfig's current configuration.
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(path.constData())))
        return false;
    s_inFolder = true;
    return true;
}

void Fonts::startRegistering()
{
    Registration &r = registration();
    const std::lock_guard lock(r.mutex);
    if (r.pending || r.failures || s_inFolder)
        return;
    // The font database takes files from any thread.
    r.pending = std::async(std::launch::async, registerFiles);
}

int Fonts::registerAll()
{
    Registration &r = registration();
    const std::lock_guard lock(r.mutex);
    if (!r.failures) {
        // Fonts in the folder are the database's own once it lists them.
        const bool listed = s_inFolder && QFontDatabase::hasFamily(Standard)
                            && QFontDatabase::hasFamily(LcdFamily);
        // A started worker comes first, so files are not loaded twice. get() blocks with the mutex
        // held and works only once per future, hence the reset.
        r.failures = r.pending ? r.pending->get() : listed ? 0 : registerFiles();
        r.pending.reset();
        QFont::insertSubstitution(Lcd, LcdFamily);
    }
    return *r.failures;
}
