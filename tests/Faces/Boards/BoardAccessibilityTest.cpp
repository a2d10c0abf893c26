/*
 * Checks the words a board offers to a screen reader. A shared fixture builds one card of each
 * widget kind over fixed data, with a fake battery, a manual clock and one waiting job. The tests
 * sample the system once, then read the board in two ways: one label by card id, and the list of
 * accessible parts with their names, descriptions and smaller pieces. Sampling has to come first,
 * because the battery's figures arrive through the event loop after a paint.
 */
#include "Core/Boards/WidgetKind.h"
#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/System/FakeHostStats.h"
#include "Core/System/SystemStatsModel.h"
#include "Core/Timers/TimerStore.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/Work/NextBreakWidget.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Day 350 of 365, which leaves 15 days and puts the year at about 95.8 percent; the year card's
// label shows 95, cut and not rounded.
const QDateTime Moment(QDate(2026, 12, 16), QTime(15, 0));

// Every widget kind on one board over fixed data: a charged battery on
// power, breaks that started now, the timer at rest and one waiting job
// whose title looks like markup.
struct Board
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock{Moment};
    JobStore jobs;
    FakeHostStats host;
    FakeBatterySource battery;
    // Built in the constructor body, once the settings are registered and the battery is set.
    // Members are destroyed in reverse order, so the view goes first and the sources it draws on
    // go last.
    std::unique_ptr<SystemStatsModel> system;
    std::unique_ptr<BreakController> breaks;
    std::unique_ptr<TimerStore> timers;
    std::unique_ptr<WidgetBoardView> view;
    // Labels are asked for by card id, so this finds the card of a kind.
    QHash<WidgetKind, QUuid> ids;

    Board()
    {
        // Registration comes before the first setting is written and before the break controller
        // is built on the settings.
        registerAll(defaults);
        defaults.setBool(BreakSettings::On, true);
        // The 82 comes back in the battery card's expected label.
        battery.set(BatterySource::Reading{82, false, true, -1});
        system = std::make_unique<SystemStatsModel>(host, &battery);
        breaks = std::make_unique<BreakController>(BreakController::Services{defaults, clock});
        breaks->start();
        timers = std::make_unique<TimerStore>(defaults, clock);
        Job job;
        job.id = QStringLiteral("a");
        // The markup has to come out of the labels as plain characters, neither stripped nor
        // escaped.
        job.title = QStringLiteral("<b>Deploy</b> & <img src=x>");
        job.state = JobState::NeedsYou;
        job.started = Moment.addSecs(-60);
        jobs.update(job);

        FaceView::Context context{jobs, false, {}};
        // The context holds plain pointers to objects this struct owns, so they must live as long
        // as the view.
        context.system = system.get();
        context.breaks = breaks.get();
        context.timers = timers.get();
        context.defaults = &defaults;
        view = std::make_unique<WidgetBoardView>(context, defaults);
        WidgetBoard board;
        board.id = storedName(Face::Board1);
        // Labels do not care where cards sit, so every card takes the same rect.
        for (const WidgetKind kind : allWidgetKinds()) {
            // Cards are appended in the order of allWidgetKinds(), and the tests below find a
            // card's part by its kind's place in that list.
            const QUuid id = QUuid::createUuid();
            ids.insert(kind, id);
            board.widgets.append(
                WidgetInstance{id, kind, {0, 0, 4, 4}, std::nullopt, std::nullopt, std::nullopt});
        }
        view->setBoard(board);
    }

    // Uses the same moment as the clock, so what the view works out from the environment agrees
    // with the timers and breaks.
    Environment environment() const
    {
        Environment env;
        env.now = Moment;
        return env;
    }

    // One paint starts the system sampler; its first figures come soon after.
    void sample()
    {
        render(QSize(1200, 800), *view, environment());
        QDeadlineTimer deadline(5000);
        // Events are handled in slices of up to 50 ms until a battery reading is there. After five
        // seconds the loop gives up without failing, so a test that needs the figures has to check
        // for them.
        while (!system->snapshot().battery && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

} // namespace

TEST(BoardAccessibility, everyKindHasItsLabel)
{
    // Number, date and time texts follow the default locale, so it is pinned before the board is
    // built and set back to the system's afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Board board;
    board.sample();
    ASSERT_TRUE(board.system->snapshot().battery);
    const Environment env = board.environment();

    struct Case
    {
        WidgetKind kind;
        // Empty: the label must only be there.
        QString exact;
        QString pattern = {};
    };
    // Kinds listed here have their words checked; the others only need a label that is not blank.
    // The clock pattern takes either a 12-hour or a 24-hour reading of 15:00.
    const QList<Case> known{
        {WidgetKind::MacBattery, QStringLiteral("Battery 82 percent, On power")},
        {WidgetKind::YearProgress, QStringLiteral("95% of 2026, 15 days left")},
        {WidgetKind::Moon, {}, QStringLiteral("^[A-Z][a-z]+( [A-Z][a-z]+)?, \\d{1,3}% lit$")},
        {WidgetKind::DigitalClock, {}, QStringLiteral("^0?3:00|15:00")},
        {WidgetKind::Timers, {}, QStringLiteral(" timer, \\d+:\\d\\d$")},
        {WidgetKind::BreakHistory, QStringLiteral("0-day streak")},
        {WidgetKind::Buddy,
         QStringLiteral("Velmarch's owl, needs you. <b>Deploy</b> & <img src=x> needs you")},
    };
    for (const WidgetKind kind : allWidgetKinds()) {
        SCOPED_TRACE(storedName(kind).toStdString());
        const QString label = board.view->cardLabel(board.ids.value(kind), env);
        EXPECT_FALSE(label.trimmed().isEmpty());
        for (const Case &c : known) {
            if (c.kind != kind)
                continue;
            if (!c.exact.isEmpty()) {
                EXPECT_EQ(label, c.exact);
            }
            if (!c.pattern.isEmpty()) {
                EXPECT_TRUE(label.contains(QRegularExpression(c.pattern))) << label.toStdString();
            }
        }
    }
    QLocale::setDefault(QLocale::system());

    // The next-break card reads what its ring shows.
    const std::optional<BreakClock::Next> next = NextBreakWidget(board.breaks.get()).next(Moment);
    // With no break coming, the card falls back to its title. The expected text is worked out from
    // the same controller and moment as the card's.
    EXPECT_EQ(board.view->cardLabel(board.ids.value(WidgetKind::NextBreak), env),
              next ? NextBreakWidget::accessibleLabel(*next) : title(WidgetKind::NextBreak));
    // 690 seconds is 11.5 minutes, read as 12 and not cut to 11.
    EXPECT_EQ(NextBreakWidget::accessibleLabel({BreakKind::Eye, 12 * 60 - 30}),
              QStringLiteral("Eye break in 12 min"));
    // At zero seconds the word Now takes the place of the minutes, and the rest of the phrase
    // stays.
    EXPECT_EQ(NextBreakWidget::accessibleLabel({BreakKind::Eye, 0}),
              QStringLiteral("Eye break in Now"));
}

TEST(BoardAccessibility, cardsAreChildrenNamedByTheirKind)
{
    Board board;
    board.sample();
    const Environment env = board.environment();
    const QRectF bounds(0, 0, 1200, 800);
    const std::vector<AccessiblePart> parts = board.view->accessibleParts(bounds, env);
    // Stops here on a mismatch, since the loop uses one index for both the parts and the kinds.
    ASSERT_EQ(parts.size(), size_t(allWidgetKinds().size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        const WidgetKind kind = allWidgetKinds()[qsizetype(i)];
        SCOPED_TRACE(storedName(kind).toStdString());
        EXPECT_EQ(parts[i].name, title(kind));
        EXPECT_TRUE(bounds.contains(parts[i].rect));
        // An empty rectangle could still count as lying within the bounds, so its size is checked
        // separately.
        EXPECT_FALSE(parts[i].rect.isEmpty());
        // Every card says more than its title: its view's label, else what it
        // draws, or pieces of it read on their own.
        EXPECT_TRUE(!parts[i].description.isEmpty() || !parts[i].parts.empty());
        const QString label = board.view->cardLabel(board.ids.value(kind), env);
        // A label equal to the title adds nothing to the part's name, so the description is then
        // free to hold other text. Any other label has to be the description word for word.
        if (label != title(kind)) {
            EXPECT_EQ(parts[i].description, label);
        }
    }
}

TEST(BoardAccessibility, cardsWithoutWordsOfTheirOwnReadWhatTheyDraw)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Board board;
    board.sample();
    const QRectF bounds(0, 0, 1200, 800);
    const std::vector<AccessiblePart> parts = board.view->accessibleParts(bounds,
                                                                          board.environment());
    // The card's text, then its pieces' words.
    const auto description = [&](WidgetKind kind) {
        // Relies on one part per kind in list order, which the test above checks.
        const AccessiblePart &card = parts[size_t(allWidgetKinds().indexOf(kind))];
        QStringList texts{card.description};
        // An empty description equals a null string, so it is dropped here and leaves no stray
        // comma at the front.
        texts.removeAll(QString());
        for (const AccessiblePart &piece : card.parts)
            texts.append(piece.name);
        return texts.join(QStringLiteral(", "));
    };
    struct Case
    {
        WidgetKind kind;
        QString reads;
    };
    // The fixture's single job is waiting for the user, so the second figure is 1 and the rest are
    // 0. Each figure is read before its name.
    const QList<Case> cases{
        {WidgetKind::Jobs,
         QStringLiteral("0, Running, 1, Need you, 0, Done, 0, Finished, 0, Failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(storedName(c.kind).toStdString());
        EXPECT_EQ(description(c.kind), c.reads);
    }
    QLocale::setDefault(QLocale::system());
}
