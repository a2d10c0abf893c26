#include "Faces/Kit/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QtDebug>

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

struct Registration
{
    std::mutex mutex;
    std::optional<std::future<int>> pending;
    std::optional<int> failures;
};

Registration &registration()
{
    static Registration instance;
    return instance;
}

} // namespace

void Fonts::startRegistering()
{
    Registration &r = registration();
    const std::lock_guard lock(r.mutex);
    if (r.pending || r.failures)
        return;
    // The font database takes files from any thread.
    r.pending = std::async(std::launch::async, registerFiles);
}

int Fonts::registerAll()
{
    Registration &r = registration();
    const std::lock_guard lock(r.mutex);
    if (!r.failures) {
        r.failures = r.pending ? r.pending->get() : registerFiles();
        r.pending.reset();
        QFont::insertSubstitution(Lcd, LcdFamily);
    }
    return *r.failures;
}
