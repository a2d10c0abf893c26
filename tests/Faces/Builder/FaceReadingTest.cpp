/*
 * Checks that a screen reader hears what a face shows. A Desk holds one set of fixed data, builds
 * a FaceView over it, shows the view once and then starts a song. The tests collect the view's
 * accessible name and parts as a flat list of texts and compare it with the texts the same view
 * draws, or with exact sentences. Both sides use the same moment and the same screen size, since
 * elapsed times and layout depend on them. A view has to be shown before it is read, because it
 * follows its models only from then on.
 */
#include "Core/Faces/FaceStyle.h"
#include "Core/Jobs/JobStore.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Given in the system's time zone, so a clock showing local time reads 10:42 on any machine.
const QDateTime Moment(QDate(2026, 5, 4), QTime(10, 42), QTimeZone::systemTimeZone());
const QRectF Screen(0, 0, 1280, 800);

NowPlayingInfo song()
{
    // 40 seconds in, at Moment.
    const double at = double(Moment.toSecsSinceEpoch());
    // The fields are set by position. The song is 200 seconds long and was at 0 when its time
    // stamp was taken, 40 seconds before Moment, so a face has to add the time since then and
    // reads "0:40 of 3:20".
    return NowPlayingInfo{"A Song",
                          "An Artist",
                          "An Album",
                          true,
                          "org.gnome.Rhythmbox3",
                          std::nullopt,
                          200.0,
                          0.0,
                          at - 40,
                          true};
}

// Every face over fixed data: one running job, a song that plays.
struct Desk
{
    // Members are built in this order and destroyed in reverse: defaults needs the folder's path,
    // and playing needs the source. Moving one above what it uses would hand over an object that
    // does not exist yet.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    ManualClock clock{Moment};
    FakeNowPlayingSource source;
    NowPlayingModel playing{source};

    explicit Desk(bool busy = true)
    {
        // Runs before the early return, so an idle desk has its settings registered too.
        registerAll(defaults);
        if (!busy)
            return;
        Job job;
        job.id = QStringLiteral("docs");
        job.title = QStringLiteral("Build the docs");
        job.state = JobState::Running;
        // Five minutes before Moment, which the away face reads as "5m 0s".
        job.started = Moment.addSecs(-300);
        jobs.update(job);
    }

    std::unique_ptr<FaceView> view(Face face, std::optional<FaceStyle> look)
    {
        FaceView::Context context{jobs, false, {}};
        // The context points at members of this desk, so a view must be destroyed before its desk.
        // The tests get that by declaring the desk first.
        context.defaults = &defaults;
        context.nowPlaying = &playing;
        return std::make_unique<FaceView>(face, look, context, defaults, clock);
    }

    static Environment environment()
    {
        Environment env;
        env.now = Moment;
        return env;
    }

    // What a screen reader hears of the face: its name, then its pieces'.
    static QStringList read(const FaceView &view)
    {
        QStringList texts{view.accessibleName(environment())};
        // A lambda cannot call itself by name, so the walk goes through a std::function captured
        // by reference. Parts are visited depth first: each name, then its description, then its
        // children, in the order they are heard.
        std::function<void(const std::vector<AccessiblePart> &)> walk =
            [&](const std::vector<AccessiblePart> &parts) {
                for (const AccessiblePart &part : parts) {
                    texts.append(part.name);
                    if (!part.description.isEmpty())
                        texts.append(part.description);
                    walk(part.parts);
                }
            };
        walk(view.accessibleParts(Screen, environment()));
        return texts;
    }

    // Shows the face once, so it follows its models, then lets the song play.
    void show(FaceView &view)
    {
        render(Screen.size().toSize(), view, environment());
        // A face that does not follow the song may leave no listener here, so the callback is
        // checked before the call.
        if (source.report)
            source.report(NowPlayingState::playing(song()));
    }
};

QList<std::optional<FaceStyle>> looksOf(Face face)
{
    QList<std::optional<FaceStyle>> looks;
    for (const FaceStyle look : styles(face))
        looks.append(look);
    // A face without looks still gives one entry, nullopt. With an empty list the loops over looks
    // would skip that face and pass without checking it.
    if (looks.isEmpty())
        looks.append(std::nullopt);
    return looks;
}

// Locale formats may put a no-break space (U+00A0) or a narrow one (U+202F) inside times and
// numbers. Both become plain spaces, so texts that look the same also compare the same.
QString spaced(QString text)
{
    return text.replace(QChar(0x202f), u' ').replace(QChar(0xa0), u' ');
}

} // namespace

// Every face in every look reads what it draws. A clock's look is one
// element read in its own words (the time, not the look's name); every other
// face reads each text it draws. Boards read card by card, each card as its
// widget kind reads (BoardAccessibilityTest).
TEST(FaceReading, everyFaceReadsWhatItDraws)
{
    for (const Face face : allFaces()) {
        if (isBoard(face))
            continue;
        const bool clock = face == Face::DigitalClock || face == Face::AnalogClock
                           || face == Face::WorldClocks;
        for (const std::optional<FaceStyle> &look : looksOf(face)) {
            SCOPED_TRACE(
                QString(title(face) + u' ' + (look ? title(*look) : QString())).toStdString());
            // A new desk for each look, so no settings or playback state carries over from the one
            // before.
            Desk desk;
            const auto view = desk.view(face, look);
            desk.show(*view);
            const QStringList heard = Desk::read(*view);
            // The line breaks keep a drawn text from matching across the end of one reading and
            // the start of the next.
            const QString all = spaced(heard.join(u'\n'));
            if (clock) {
                // Digits give the time as 10:42, words name the coming hour, and a clock four
                // hours behind shows 6:42. One of these is enough.
                EXPECT_TRUE(all.contains(QStringLiteral("10:42"))
                            || all.contains(QStringLiteral("Eleven"))
                            || all.contains(QStringLiteral("6:42")))
                    << all.toStdString();
                continue;
            }
            const QStringList drawn = DrawnTexts::of(*view, Screen, Desk::environment());
            for (const QString &text : drawn) {
                // A dash standing in for a value is read in words ("No
                // screen balance yet").
                if (!std::any_of(text.begin(), text.end(), [](QChar c) {
                        return c.isLetterOrNumber();
                    }))
                    continue;
                // Goes one way only: each drawn text must be heard, but more may be heard than is
                // drawn. A part of a longer reading counts, such as "Running" within "Build the
                // docs, Running, 5m 0s", and case is ignored.
                EXPECT_TRUE(all.contains(spaced(text), Qt::CaseInsensitive))
                    << "draws " << text.toStdString() << "; reads "
                    << heard.join(QStringLiteral(" | ")).toStdString();
            }
        }
    }
}

TEST(FaceReading, nowPlayingReadsTheSongInEveryLook)
{
    for (const std::optional<FaceStyle> &look : looksOf(Face::NowPlaying)) {
        SCOPED_TRACE(look ? title(*look).toStdString() : "");
        Desk desk;
        const auto view = desk.view(Face::NowPlaying, look);
        desk.show(*view);
        const QStringList heard = Desk::read(*view);
        // Here each text must be a whole entry of the list, not just part of one. They go through
        // fromUtf8 because of the middle dot.
        for (const char *text :
             {"Now Playing · Rhythmbox3", "A Song", "An Artist", "An Album", "0:40 of 3:20"})
            EXPECT_TRUE(heard.contains(QString::fromUtf8(text)))
                << text << " in " << heard.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(FaceReading, awayReadsEachJobAndItsEmptyState)
{
    {
        Desk desk;
        const auto view = desk.view(Face::Away, std::nullopt);
        desk.show(*view);
        EXPECT_TRUE(Desk::read(*view).contains(QStringLiteral("Build the docs, Running, 5m 0s")))
            << Desk::read(*view).join(QStringLiteral(" | ")).toStdString();
    }
    {
        Desk desk(false);
        const auto view = desk.view(Face::Away, std::nullopt);
        desk.show(*view);
        EXPECT_TRUE(Desk::read(*view).contains(QStringLiteral("Nothing running")))
            << Desk::read(*view).join(QStringLiteral(" | ")).toStdString();
    }
}
