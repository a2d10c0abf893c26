#include "Platform/AppModule.h"
#include "Platform/LoadedFaceDetector.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(AppModule, looksInLibVelmarchOfTheApplicationsPrefix)
{
    EXPECT_EQ(AppModule::installedPath(QStringLiteral("/usr/bin"), QStringLiteral("x.so")),
              QStringLiteral("/usr/lib/velmarch/x.so"));
}

// The face detector's module is staged where the application looks, loads
// with all its symbols and exports its entry point.
TEST(AppModule, theStagedModuleLoadsAndExportsItsEntry)
{
    const QString path = AppModule::installedPath(QStringLiteral(VELMARCH_STAGE_DIR "/bin"),
                                                  LoadedFaceDetector::FileName);
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_NE(AppModule::resolve(path, LoadedFaceDetector::MakeSymbol), nullptr);
    EXPECT_EQ(AppModule::resolve(path, "noSuchSymbol"), nullptr);
    EXPECT_EQ(AppModule::resolve(QStringLiteral("/nonexistent/x.so"),
                                 LoadedFaceDetector::MakeSymbol),
              nullptr);
}

} // namespace
