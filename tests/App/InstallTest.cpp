#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 60000;

QStringList entryLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An installed copy under prefix: the programs where the application and the
// tool look for each other, a desktop entry that starts it, and its icon.
void expectInstalledLayout(const QString &prefix, const QString &exec)
{
    const QDir root(prefix);
    const QFileInfo app(root.filePath(QStringLiteral("bin/velmarch-app")));
    EXPECT_TRUE(app.isFile() && app.isExecutable()) << app.filePath().toStdString();
    const QFileInfo tool(root.filePath(QStringLiteral("libexec/velmarch/velmarch")));
    EXPECT_TRUE(tool.isFile() && tool.isExecutable()) << tool.filePath().toStdString();
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral(
                              "share/icons/hicolor/scalable/apps/com.velmarch.Velmarch.svg")))
                    .isFile());
    const QStringList entry = entryLines(
        root.filePath(QStringLiteral("share/applications/com.velmarch.Velmarch.desktop")));
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + exec)) << entry.join('\n').toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("Icon=com.velmarch.Velmarch")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Type=Application")));
}

} // namespace

TEST(Install, theStageMirrorsAnInstalledCopy)
{
    const QString stage = QStringLiteral(VELMARCH_STAGE_DIR);
    expectInstalledLayout(stage, stage + QStringLiteral("/bin/velmarch-app"));
}

TEST(Install, installsUnderAPrefixThatNeedsQuoting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A space makes the entry quote the path as desktop entries require.
    const QString prefix = dir.filePath(QStringLiteral("my apps"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VELMARCH_CMAKE),
                  {QStringLiteral("--install"),
                   QStringLiteral(VELMARCH_BUILD_DIR),
                   QStringLiteral("--prefix"),
                   prefix});
    ASSERT_TRUE(install.waitForFinished(WaitMs));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    expectInstalledLayout(prefix, QLatin1Char('"') + prefix + QStringLiteral("/bin/velmarch-app\""));

    QProcess version;
    version.start(prefix + QStringLiteral("/bin/velmarch-app"), {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(WaitMs));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("velmarch-app "));
}
