/*
 * Starts the staged velmarch-app as a child process and checks its exit code and both output
 * streams for launches that should end by themselves: no usable X display, a request for help or
 * the version, and an unknown option. The first two go through runWithoutDisplay, which hands back
 * an Outcome; the unknown-option test drives its own QProcess in a throwaway home. The last test
 * starts nothing and holds the manual page against the exit statuses, one of them taken from the
 * application's own header.
 */
#include "App/QuitOnSignals.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

struct Outcome
{
    // Stays -1 when the run timed out, never started or crashed. The cases expect 0 or 1, so such
    // a run fails on its exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program with no X display, no Wayland and no platform chosen: what
// a newcomer sees from a text console or an ssh session.
Outcome runWithoutDisplay(const QString &program,
                          const QStringList &arguments,
                          const QString &display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM such as offscreen would let Qt start with no display at all, so
    // it has to go along with the two display variables.
    for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // Also false when the program could not be started; the kill then has nothing to do and the
    // default Outcome is returned.
    if (!process.waitForFinished(WaitMs)) {
        process.kill();
        process.waitForFinished(WaitMs);
        return {};
    }
    // QProcess gives a meaningful exit code only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

const QString s_stagedApp = QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app");

} // namespace

TEST(Launch, withoutAnXDisplayItSaysWhatIsMissing)
{
    struct Case
    {
        const char *name;
        QString display;
        QString line;
    };
    const Case cases[] = {
        {"DISPLAY unset",
         {},
         "velmarch-app: no X display: set DISPLAY or run it in a desktop session\n"},
        {"DISPLAY names no server",
         ":1999",
         "velmarch-app: cannot open the X display :1999: set DISPLAY or run it in a desktop "
         "session\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runWithoutDisplay(s_stagedApp, {}, c.display);
        EXPECT_EQ(outcome.exitCode, 1);
        // Compares the whole of stderr, so one extra warning line from a library fails the case
        // too.
        EXPECT_EQ(outcome.err, c.line);
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    }
}

TEST(Launch, helpAndVersionAnswerWithoutStarting)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        QRegularExpression answer;
    };
    // \A ties each answer to the very start of stdout. For the version, \z also forbids anything
    // after the newline: "velmarch-app 1.2.3\n" matches, "velmarch-app 1.2\n" does not.
    const Case cases[] = {
        {"--help", {"--help"}, QRegularExpression("\\AUsage: velmarch-app \\[--help\\]")},
        {"-h", {"-h"}, QRegularExpression("\\AUsage: velmarch-app ")},
        {"--version", {"--version"}, QRegularExpression("\\Avelmarch-app \\d+\\.\\d+\\.\\d+\\n\\z")},
        {"help among Qt's own options",
         {"-style", "fusion", "--help"},
         QRegularExpression("\\AUsage:")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runWithoutDisplay(s_stagedApp, c.arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.out.contains(c.answer)) << outcome.out.toStdString();
        EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    }
}

TEST(Launch, anUnknownOptionIsRefusedWithTheUsage)
{
    // Off any real bus and configuration, in case it starts after all.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("VELMARCH_CONFIG_DIR"), home.path());
    // The socket path lies in the fresh temporary folder and nothing creates it, so a connection
    // attempt fails instead of reaching the tester's session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    struct Case
    {
        const char *name;
        QStringList arguments;
        QString option;
    };
    const Case cases[] = {
        {"alone", {"--bogus"}, "--bogus"},
        {"a short one", {"-x"}, "-x"},
        {"beside a known one", {"--toggle-display", "--bogus"}, "--bogus"},
        {"after Qt's own options", {"-style", "fusion", "--bogus"}, "--bogus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(s_stagedApp, c.arguments);
        // It answers at once; one that started is stopped well before the test's timeout.
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished(WaitMs);
        }
        EXPECT_TRUE(ended) << "it did not start";
        EXPECT_EQ(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Other text may surround the message, but the usage must follow on the very next line,
        // and the option named must be the unknown one: "--bogus", not the "--toggle-display"
        // before it.
        EXPECT_TRUE(err.contains(QStringLiteral("velmarch-app: unknown option ") + c.option
                                 + QStringLiteral("\nUsage: velmarch-app ")))
            << err.toStdString();
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
    }
}

// The manual page gives every status the application ends with, the quit's failing one too.
TEST(Launch, theManualPageGivesEveryExitStatus)
{
    QFile page(QStringLiteral(VELMARCH_SOURCE_DIR "/resources/package/velmarch-app.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(page.readAll());
    const qsizetype from = text.indexOf(QStringLiteral(".SH EXIT STATUS"));
    ASSERT_GE(from, 0);
    // The search for the next heading includes the newline before it, so it cannot match the
    // heading at from, which starts at its dot.
    const QString statuses = text.mid(from, text.indexOf(QStringLiteral("\n.SH "), from) - from);
    for (const int status : {0, 1, 2, QuitOnSignals::CutShort}) {
        // The newline after the number keeps a longer status from passing for a shorter one: ".B
        // 12" does not satisfy the check for 1.
        EXPECT_TRUE(statuses.contains(QStringLiteral(".B %1\n").arg(status)))
            << status << " is missing from\n"
            << statuses.toStdString();
    }
}
