/*
 * Runs the real CMake, CPack and package tools and looks at the files they leave behind, to check
 * that an installed copy is complete and that its desktop entry starts it. One layout check serves
 * both the staged tree and a fresh install, while the quoting rules are tested apart by running
 * the CMake function that writes the entry on a small template. The tests share no state, but they
 * need a finished build and stage at the paths compiled in as VELMARCH_ macros. What they produce
 * goes into temporary directories that are removed with them.
 */
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// In milliseconds, and for each process separately: a test that starts several may take a multiple
// of this.
constexpr int WaitMs = 60000;

// Blank lines are dropped, so the first element is the first line with text. A file that can't be
// opened and one without text both give an empty list.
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
    // The entry is compared with exec as it stands, so the caller passes it already quoted and
    // escaped. An ASSERT in here ends only this function; the calling test goes on.
    const QDir root(prefix);
    const QFileInfo app(root.filePath(QStringLiteral("bin/velmarch-app")));
    // A directory usually counts as executable too, hence the isFile() test beside it.
    EXPECT_TRUE(app.isFile() && app.isExecutable()) << app.filePath().toStdString();
    for (const char *helper : {"velmarch", "velmarch-cities"}) {
        const QFileInfo tool(
            root.filePath(QStringLiteral("libexec/velmarch/") + QLatin1String(helper)));
        EXPECT_TRUE(tool.isFile() && tool.isExecutable()) << tool.filePath().toStdString();
    }
    // Code loaded on first use, where the application looks for it.
    for (const char *module :
         {"face-detector.so", "media.so", "positioning.so", "backdrop-video.so", "calendars.so"}) {
        EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("lib/velmarch/modules/")
                                            + QLatin1String(module)))
                        .isFile())
            << module;
    }
    // The icon, the software-centre listing, the manual pages and the
    // copyright and change log a package carries.
    for (const char *file : {"share/icons/hicolor/scalable/apps/com.velmarch.Velmarch.svg",
                             "share/metainfo/com.velmarch.Velmarch.metainfo.xml",
                             "share/man/man1/velmarch-app.1.gz",
                             "share/man/man1/velmarch.1.gz",
                             "share/doc/velmarch/copyright",
                             "share/doc/velmarch/changelog.Debian.gz"}) {
        EXPECT_TRUE(QFileInfo(root.filePath(QLatin1String(file))).isFile()) << file;
    }
    const QStringList entry = entryLines(
        root.filePath(QStringLiteral("share/applications/com.velmarch.Velmarch.desktop")));
    // Stops here because first() must not be called on an empty list.
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry.first(), QStringLiteral("[Desktop Entry]"));
    // Opening a theme pack hands its path to the application.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + exec + QStringLiteral(" %f")))
        << entry.join('\n').toStdString();
    // contains() on a string list compares whole lines, so a longer value that merely starts like
    // this one does not pass.
    EXPECT_TRUE(entry.contains(QStringLiteral("Icon=com.velmarch.Velmarch")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-velmarch-pack;")));

    QFile types(root.filePath(QStringLiteral("share/mime/packages/com.velmarch.Velmarch.xml")));
    ASSERT_TRUE(types.open(QIODevice::ReadOnly)) << types.fileName().toStdString();
    QXmlStreamReader xml(&types);
    QStringList globs;
    QString type;
    QString parent;
    // atEnd() also turns true at a parse error, so malformed XML ends the loop instead of hanging
    // it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs.append(xml.attributes().value(QLatin1String("pattern")).toString());
        else if (xml.name() == QLatin1String("sub-class-of"))
            parent = xml.attributes().value(QLatin1String("type")).toString();
    }
    // Values read before a parse error are kept and could still match below, so the error is
    // checked on its own.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, "application/x-velmarch-pack");
    // Every glob in the file was collected, so a second pattern fails here as well as a missing
    // one.
    EXPECT_EQ(globs, QStringList{"*.velmarch"});
    EXPECT_EQ(parent, "application/json");
}

struct Finished
{
    int exitCode = -1;
    QString output;
};

// Standard output and errors arrive in one string, so a failed check can print all the program
// said. An exit code of -1 means there was no normal exit.
Finished run(const QString &program, const QStringList &arguments, int waitMs = WaitMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started at all, so this message covers a missing
    // executable too.
    if (!process.waitForFinished(waitMs))
        return {-1, program + QStringLiteral(" did not finish")};
    // The exit code means something only after a normal exit; a crash is turned into -1 so that it
    // can't pass for 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The Exec= line the installer writes for a program at this path.
QString execLine(const QString &program)
{
    // Runs the CMake function in script mode on a one-line template. Failing to set up the files
    // gives an empty string, and a failing CMake gives its output, which then shows up in the
    // caller's comparison.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString templatePath = dir.filePath(QStringLiteral("entry.in"));
    const QString driverPath = dir.filePath(QStringLiteral("driver.cmake"));
    const QString entryPath = dir.filePath(QStringLiteral("entry.desktop"));
    QFile entryTemplate(templatePath);
    QFile driver(driverPath);
    if (!entryTemplate.open(QIODevice::WriteOnly) || !driver.open(QIODevice::WriteOnly))
        return {};
    entryTemplate.write("Exec=@VELMARCH_DESKTOP_EXEC@\n");
    // Writes are buffered, so both files must be closed before CMake reads them.
    entryTemplate.close();
    // The paths reach the script as variables rather than as text, so a quote, dollar or backslash
    // in the program's path is not parsed as CMake code.
    driver.write("include(\"" VELMARCH_SOURCE_DIR "/cmake/DesktopEntry.cmake\")\n"
                 "velmarch_write_desktop_entry(\"${TEMPLATE}\" \"${ENTRY}\" \"${PROGRAM}\")\n");
    driver.close();
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // No shell is involved, so the arguments arrive unchanged. The -D definitions must come before
    // -P for the script to see them.
    cmake.start(QStringLiteral(VELMARCH_CMAKE),
                {QStringLiteral("-DTEMPLATE=") + templatePath,
                 QStringLiteral("-DENTRY=") + entryPath,
                 QStringLiteral("-DPROGRAM=") + program,
                 QStringLiteral("-P"),
                 driverPath});
    if (!cmake.waitForFinished(WaitMs) || cmake.exitCode() != 0)
        return QString::fromUtf8(cmake.readAll());
    // value(0) gives an empty string when the entry has no lines, where first() would be invalid.
    return entryLines(entryPath).value(0);
}

} // namespace

TEST(Install, theEntryQuotesTheProgramAsDesktopEntriesRequire)
{
    // The raw strings show the text as it stands in the file. For /opt/a\b/app, quoting turns the
    // one backslash into two and the value's own escaping doubles those to four; the dollar in
    // /opt/$x/app first gains one backslash, which then becomes two.
    struct Case
    {
        const char *name;
        QString program;
        QString exec;
    };
    // Inside quotes \ " ` $ take a backslash, and the value doubles every
    // backslash; % is doubled in any Exec= line.
    const Case cases[] = {
        {"a plain path stays bare", "/usr/local/bin/velmarch-app", "/usr/local/bin/velmarch-app"},
        {"a space is quoted", "/home/a b/bin/app", R"("/home/a b/bin/app")"},
        {"a dollar", "/opt/$x/app", R"("/opt/\\$x/app")"},
        {"a double quote", R"(/opt/a"b/app)", R"("/opt/a\\"b/app")"},
        {"a backslash", R"(/opt/a\b/app)", R"("/opt/a\\\\b/app")"},
        {"a percent sign", "/opt/100%/app", R"("/opt/100%%/app")"},
        {"a single quote", "/opt/it's/app", R"("/opt/it's/app")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(execLine(c.program), QStringLiteral("Exec=") + c.exec);
    }
}

TEST(Install, theStageMirrorsAnInstalledCopy)
{
    const QString stage = QStringLiteral(VELMARCH_STAGE_DIR);
    // The path is expected without quotes, so this holds only for a stage directory whose path
    // needs none.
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
    // The prefix is chosen only now, so the entry has to be written during installation to name
    // the right program.
    install.start(QStringLiteral(VELMARCH_CMAKE),
                  {QStringLiteral("--install"),
                   QStringLiteral(VELMARCH_BUILD_DIR),
                   QStringLiteral("--prefix"),
                   prefix});
    ASSERT_TRUE(install.waitForFinished(WaitMs));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    // The quotes enclose the program alone; the %f that the layout check appends stays outside
    // them.
    expectInstalledLayout(prefix, QLatin1Char('"') + prefix + QStringLiteral("/bin/velmarch-app\""));

    QProcess version;
    // Starts the program from its new place, which shows more than that the file exists.
    version.start(prefix + QStringLiteral("/bin/velmarch-app"), {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(WaitMs));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("velmarch-app "));
}

// What a Debian maintainer and a software centre check before they take the
// package: lintian, the AppStream listing and the desktop entry.
TEST(Install, theDebianPackagePassesTheChecksOfMaintainersAndSoftwareCentres)
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing tool fails the test rather than skipping it, so the checks can't drop out
    // unnoticed.
    ASSERT_FALSE(lintian.isEmpty() || appstream.isEmpty() || desktop.isEmpty())
        << "./setup test installs lintian, appstream and desktop-file-utils";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // -B puts the package into the fresh directory, so the search below can't pick up one from an
    // earlier run.
    const Finished pack = run(QStringLiteral(VELMARCH_CPACK),
                              {QStringLiteral("-G"),
                               QStringLiteral("DEB"),
                               QStringLiteral("--config"),
                               QStringLiteral(VELMARCH_BUILD_DIR "/CPackConfig.cmake"),
                               QStringLiteral("-B"),
                               dir.path()});
    ASSERT_EQ(pack.exitCode, 0) << pack.output.toStdString();
    // CPack can warn and still exit with 0.
    EXPECT_FALSE(pack.output.contains(QLatin1String("Warning"))) << pack.output.toStdString();
    const QStringList debs = QDir(dir.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1);
    const QString deb = dir.filePath(debs.first());

    // Info tags are hints; errors, warnings and pedantic notes are not shown.
    const Finished lint = run(lintian,
                              {QStringLiteral("--allow-root"),
                               QStringLiteral("--fail-on"),
                               QStringLiteral("error,warning"),
                               deb});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    // MultilineOption lets ^ match at the start of each line; without it only the first line of
    // the output would be examined.
    EXPECT_FALSE(lint.output.contains(
        QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)))
        << lint.output.toStdString();

    const QString tree = dir.filePath(QStringLiteral("tree"));
    // -x only unpacks the files, so nothing is installed on the machine and no root rights are
    // needed.
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, tree}).exitCode, 0);
    // --no-net: the check must not reach out to the addresses in the listing.
    const Finished listing
        = run(appstream,
              {QStringLiteral("validate"),
               QStringLiteral("--no-net"),
               tree + QStringLiteral("/usr/share/metainfo/com.velmarch.Velmarch.metainfo.xml")});
    EXPECT_EQ(listing.exitCode, 0) << listing.output.toStdString();
    const Finished entry
        = run(desktop,
              {tree + QStringLiteral("/usr/share/applications/com.velmarch.Velmarch.desktop")});
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    // The validator can print warnings and still exit with 0, so it must also stay silent.
    EXPECT_TRUE(entry.output.trimmed().isEmpty()) << entry.output.toStdString();
}
