#include "Faces/Kit/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QtDebug>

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

int Fonts::registerAll()
{
    static const int failures = [] {
        int failed = 0;
        for (const char *file : s_files) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
                qWarning("Fonts: could not load %s", file);
                ++failed;
            }
        }
        QFont::insertSubstitution(Lcd, LcdFamily);
        return failed;
    }();
    return failures;
}
