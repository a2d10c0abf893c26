/*
 * Checks the desk widgets mostly through static functions that take their inputs as arguments, so
 * dates, card sizes and units are plain values and no window is needed. Tests that involve
 * settings start from a new temporary folder. The music tests either feed a model built on a fake
 * source or set the state on the widget itself, and compare whole pictures where motion matters.
 * Layout figures use a unit of 100, so a factor such as 0.6 can be read straight off the expected
 * numbers.
 */
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/Kit/DayIndex.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/Desk/DaysSinceWidget.h"
#include "Faces/Widgets/Desk/MusicWidget.h"
#include "Faces/Widgets/Desk/StatusWidget.h"
#include "Faces/Widgets/Desk/TextOfTheDayWidgets.h"
#include "Faces/Widgets/Desk/TextsOfTheDay.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/Render.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Lengths are counted after fromUtf8, in UTF-16 units and not in bytes, so a dash or an accented
// letter counts once. An entry outside the limits fails here, so a longer text means changing the
// limit with it.
TEST(DeskTexts, TablesKeepTheirShape)
{
    ASSERT_EQ(QuoteBook::quotes().size(), 23u);
    for (const QuoteBook::Quote &quote : QuoteBook::quotes()) {
        const QString text = QString::fromUtf8(quote.text);
        const QString author = QString::fromUtf8(quote.author);
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(text.size(), 21);
        EXPECT_LE(text.size(), 68);
        // QuoteWidget::card puts curly marks around the text itself, so marks stored in the table
        // would show twice.
        EXPECT_FALSE(text.contains(u'"') || text.contains(u'“') || text.contains(u'”'));
        EXPECT_GE(author.size(), 4);
        EXPECT_LE(author.size(), 26);
    }
    // The position in the table decides on which day a word is shown, so the order is pinned and
    // not just the set.
    const char *order[] = {"Apricity",    "Petrichor", "Halcyon",    "Ephemeral",  "Serendipity",
                           "Mellifluous", "Quiescent", "Ineffable",  "Equanimity", "Effervescent",
                           "Penumbra",    "Nocturne",  "Somnolent",  "Lambent",    "Crepuscular",
                           "Gloaming",    "Liminal",   "Solace",     "Reverie",    "Zenith",
                           "Aplomb",      "Ebullient", "Diaphanous", "Susurrus",   "Vestige",
                           "Wanderlust",  "Respite",   "Pensive",    "Alacrity",   "Sanguine",
                           "Verdant",     "Cynosure",  "Laconic",    "Luminous",   "Tranquil",
                           "Sonorous",    "Lucid",     "Eloquent",   "Nadir",      "Panacea"};
    // Fatal, because the loop uses one index for both arrays and would read past the end of a
    // shorter table.
    ASSERT_EQ(WordBook::words().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        const WordBook::Word &word = WordBook::words()[i];
        const QString meaning = QString::fromUtf8(word.meaning);
        SCOPED_TRACE(word.word);
        EXPECT_STREQ(word.word, order[i]);
        // QLatin1String compares the characters; == on the bare pointers would compare addresses.
        EXPECT_TRUE(QLatin1String(word.kind) == QLatin1String("noun")
                    || QLatin1String(word.kind) == QLatin1String("adjective"));
        EXPECT_GE(meaning.size(), 17);
        EXPECT_LE(meaning.size(), 49);
        EXPECT_TRUE(meaning.endsWith(u'.'));
    }
    // Spot checks of the parts of speech.
    EXPECT_STREQ(WordBook::words()[2].kind, "adjective");
    EXPECT_STREQ(WordBook::words()[39].kind, "noun");
}

// A date is stored as a double of seconds since the epoch. Zero and below count as no date. Values
// that do not fit an integer have to be turned away before the conversion, because casting them is
// undefined.
TEST(DaysSince, StoredDatesAreCheckedBeforeUse)
{
    EXPECT_FALSE(DaysSinceWidget::storedDate(0));
    EXPECT_FALSE(DaysSinceWidget::storedDate(-5));
    // NaN compares false with everything, so a test such as value <= 0 would not stop it.
    EXPECT_FALSE(DaysSinceWidget::storedDate(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(DaysSinceWidget::storedDate(std::numeric_limits<double>::infinity()));
    // Finite, yet far beyond what 64 bits of milliseconds can hold, so a check for infinity alone
    // is not enough.
    EXPECT_FALSE(DaysSinceWidget::storedDate(1e300));
    // Midnight UTC on 5 March 2024, seconds times 1000.
    EXPECT_EQ(DaysSinceWidget::storedDate(1709596800)->toMSecsSinceEpoch(), 1709596800000);
}

TEST(DaysSince, CountsLocalMidnights)
{
    // Berlin goes to summer time on 31 March 2024 and loses an hour that night. Noon on the 1st to
    // noon on the 31st is 719 hours, and 719 / 24 cut to a whole number is 29, not the 30 expected
    // below.
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    const auto at = [&](int day, int hour, int minute) {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute), zone);
    };
    struct Case
    {
        QDateTime start;
        QDateTime now;
        int days;
    };
    // Calendar dates decide, not the time elapsed: two minutes across midnight count as 1, twelve
    // hours within a day as 0. A start four days ahead gives 0 rather than -4.
    const Case cases[] = {
        {at(5, 8, 0), at(5, 20, 0), 0},    // earlier today
        {at(5, 22, 0), at(5, 20, 0), 0},   // later today
        {at(4, 23, 59), at(5, 0, 1), 1},   // yesterday a minute before midnight
        {at(9, 12, 0), at(5, 12, 0), 0},   // ahead
        {at(1, 12, 0), at(31, 12, 0), 30}, // across the change to summer time
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(DaysSinceWidget::dayCount(c.start, c.now), c.days);
    }
}

// The factor 0.6 applies to the height less 0.105 u at top and bottom: 100 - 21 = 79 gives 47.4.
// At 400 it would give 227.4, so the cap of 120 takes over. The two cards 100 wide come out below
// this height rule, 42 against 47.4 and 80 against 107.4. A height of 10 is less than the padding
// and has to end at 0, not below.
TEST(DaysSince, CountSizeFollowsTheCard)
{
    struct Case
    {
        qreal w;
        qreal h;
        qreal size;
    };
    // u = 100: a small card is 100 × 100, a medium one 200 × 100.
    const Case cases[] = {
        {100, 100, 42},        // small
        {200, 100, 0.6 * 79},  // medium
        {200, 200, 0.6 * 179}, // large: min(1.2 u, 0.6 × 179)
        {400, 400, 120},       // larger still: capped at 1.2 u
        {100, 200, 80},        // tall and narrow
        {200, 10, 0},          // too low for anything
    };
    for (const Case &c : cases) {
        // Packs both sides into one number for the trace: 200 × 100 reads 200100.
        SCOPED_TRACE(c.w * 1000 + c.h);
        EXPECT_NEAR(DaysSinceWidget::countSize(c.w, c.h, 100), c.size, 1e-9);
    }
}

TEST(DaysSince, TitleAndDateFromTheSettingsUnlessGiven)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    // Built before the settings are written, so the later checks also need the widget to notice
    // values stored afterwards.
    DaysSinceWidget widget(defaults);
    EXPECT_EQ(widget.shownTitle(), u"Days Since"_qs);
    EXPECT_FALSE(widget.shownDate());
    defaults.setString(QString::fromLatin1(SettingKey::daysSinceTitle), u"   "_qs);
    defaults.setDouble(QString::fromLatin1(SettingKey::daysSinceDate), 1709596800);
    // Blanks are kept as a title, whereas StatusWidget::shownText trims them away.
    EXPECT_EQ(widget.shownTitle(), u"   "_qs);
    EXPECT_TRUE(widget.shownDate());
    widget.title = u"Quit sugar"_qs;
    EXPECT_EQ(widget.shownTitle(), u"Quit sugar"_qs);
}

TEST(Status, TextTintAndColour)
{
    EXPECT_EQ(StatusWidget::shownText(u" \n In a meeting \t"_qs), u"In a meeting"_qs);
    EXPECT_EQ(StatusWidget::shownText(u"  \n "_qs), u"In focus"_qs);
    EXPECT_EQ(StatusWidget::storedTint(u"blue"_qs), WidgetTint::Rose);
    EXPECT_EQ(StatusWidget::storedTint(u"fern"_qs), WidgetTint::Fern);

    const RGB rose = *rgb(WidgetTint::Rose);
    EXPECT_EQ(StatusWidget::colour(WidgetTint::Rose, Theme::dark()), rose);
    EXPECT_EQ(StatusWidget::colour(WidgetTint::Theme, Theme::dark()), Theme::dark().accent);
    // Theme and Album both come out as the accent, while Rose gives way to the primary colour at
    // night.
    EXPECT_EQ(StatusWidget::colour(WidgetTint::Album, Theme::night()), Theme::night().accent);
    EXPECT_EQ(StatusWidget::colour(WidgetTint::Rose, Theme::night()), Theme::night().primary);
    const RGB onLight = StatusWidget::colour(WidgetTint::Rose, Theme::light());
    // Asks for a contrast of 3 to 1 instead of an exact colour; 1e-9 absorbs rounding.
    EXPECT_GE(contrastRatio(onLight, Theme::light().background), 3.0 - 1e-9);
}

TEST(TextsOfTheDay, ConsecutiveDaysWalkTheTables)
{
    const QDate day(2024, 3, 5);
    // Were this 5, the last quote would come 22 - 5 = 17 days later. That relies on the index
    // going up by one a day.
    const int quote = dayIndex(day, 23);
    EXPECT_EQ(WordOfDayWidget::index(day.addDays(1)), (WordOfDayWidget::index(day) + 1) % 40);
    // The day of the last quote is followed by the first.
    const QDate last = day.addDays(22 - quote);
    const auto quoted = [](int i) -> QString {
        return QChar(0x201C) + QString::fromUtf8(QuoteBook::quotes()[size_t(i)].text)
               + QChar(0x201D);
    };
    EXPECT_EQ(QuoteWidget::card(last).text, quoted(22));
    EXPECT_EQ(QuoteWidget::card(last.addDays(1)).text, quoted(0));
    // A day shows its own entry.
    EXPECT_EQ(QuoteWidget::card(day).text, quoted(quote));
    EXPECT_EQ(QuoteWidget::card(day).caption->left(2), QString(QChar(0x2014)) + u' ');
}

TEST(MusicWidget, LayoutsBySize)
{
    const qreal u = 100;
    // A small mini player is the cover with one button in its middle.
    MusicWidget::MiniLayout mini = MusicWidget::miniLayout(QRectF(0, 0, 100, 100), u);
    EXPECT_TRUE(mini.small);
    // A side of 0.36 u centred on the card: (100 - 36) / 2 = 32.
    EXPECT_EQ(mini.buttons[1], QRectF(32, 32, 36, 36));
    EXPECT_TRUE(mini.buttons[0].isEmpty());
    mini = MusicWidget::miniLayout(QRectF(0, 0, 200, 100), u);
    EXPECT_FALSE(mini.small);
    EXPECT_NEAR(mini.cover.width(), 0.62 * 79, 1e-9);
    mini = MusicWidget::miniLayout(QRectF(0, 0, 200, 200), u);
    EXPECT_NEAR(mini.cover.width(), 0.55 * 179, 1e-9);
    EXPECT_NEAR(mini.buttons[1].width(), 28, 1e-9);

    // The record: beside its texts on a medium card, stacked otherwise.
    MusicWidget::RecordLayout record = MusicWidget::recordLayout(QRectF(0, 0, 200, 100), u);
    EXPECT_TRUE(record.beside);
    EXPECT_NEAR(record.disc.width(), 79, 1e-9);
    record = MusicWidget::recordLayout(QRectF(0, 0, 200, 200), u);
    EXPECT_FALSE(record.beside);
    // Stacked texts take 42 off the 179 left inside the padding.
    EXPECT_NEAR(record.disc.width(), 179 - 42, 1e-9);
    record = MusicWidget::recordLayout(QRectF(0, 0, 190, 150), u);
    // 150 - 21 = 129, with none of the 42 taken off: the disc gets the whole inner height.
    EXPECT_NEAR(record.disc.width(), 129, 1e-9);
    // Too small a card draws a disc of nothing, never a negative one.
    record = MusicWidget::recordLayout(QRectF(0, 0, 15, 15), u);
    EXPECT_EQ(record.disc.width(), 0);
}

TEST(MusicWidget, TheDiscFollowsTheClock)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    const double a = MusicWidget::angle(t);
    const double b = MusicWidget::angle(t.addMSecs(300));
    // Adding 360 first keeps the difference positive when the disc passes zero between the
    // readings: 350 to 5 gives -345 + 360 = 15.
    EXPECT_NEAR(std::fmod(b - a + 360, 360), 0.3 * MusicWidget::DegreesPerSecond, 1e-3);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
}

TEST(MusicWidget, EachButtonSendsItsCommandOnce)
{
    FakeNowPlayingSource source;
    NowPlayingModel model(source);
    NowPlayingInfo info;
    info.title = u"Song"_qs;
    info.playing = true;
    model.setState(NowPlayingState::playing(info));
    Environment env;
    // Has to equal the unit handed to miniLayout below, or the centre worked out there could miss
    // the button that tap looks for.
    env.widgetUnit = 100;
    struct Case
    {
        QRectF bounds;
        int button;
        NowPlayingCommand command;
    };
    const Case cases[] = {
        {QRectF(0, 0, 200, 200), 0, NowPlayingCommand::Previous},
        {QRectF(0, 0, 200, 200), 1, NowPlayingCommand::TogglePlayPause},
        {QRectF(0, 0, 200, 100), 2, NowPlayingCommand::Next},
        {QRectF(0, 0, 100, 100), 1, NowPlayingCommand::TogglePlayPause},
    };
    MusicWidget widget(WidgetKind::MiniPlayer, &model);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        source.sent.clear();
        const QPointF centre
            = MusicWidget::miniLayout(c.bounds, 100).buttons[size_t(c.button)].center();
        EXPECT_TRUE(widget.tap(centre, c.bounds, env));
        // Comparing with a vector of one element also catches a command sent twice.
        EXPECT_EQ(source.sent, std::vector<NowPlayingCommand>{c.command});
    }
    // Off the buttons, and on the album art, nothing is sent.
    source.sent.clear();
    EXPECT_FALSE(widget.tap(QPointF(5, 5), QRectF(0, 0, 200, 200), env));
    MusicWidget art(WidgetKind::AlbumArt, &model);
    EXPECT_FALSE(art.tap(QPointF(100, 100), QRectF(0, 0, 200, 200), env));
    EXPECT_TRUE(source.sent.empty());
}

TEST(MusicWidget, TheRecordTurnsOnlyWhileItPlaysAndMotionIsOn)
{
    NowPlayingInfo info;
    info.title = u"Song"_qs;
    info.playing = true;
    MusicWidget record(WidgetKind::Record, nullptr);
    record.fixed = NowPlayingState::playing(info);
    Environment env;
    env.widgetUnit = 100;
    env.now = QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    Environment later = env;
    later.now = env.now->addMSecs(300);
    const QSize size(200, 200);

    // A moment filled in by the host does not stop the disc.
    EXPECT_EQ(record.nextRedraw(env), Redraw::NextFrame);
    // The environments differ by 300 ms and nothing else, so a different picture means the disc
    // has turned.
    EXPECT_NE(render(size, record, env), render(size, record, later));

    record.setReduceMotion(true);
    EXPECT_EQ(record.nextRedraw(env), Redraw::Never);
    // Kept as the reference for the last check, where a record off the current face has to match
    // it exactly.
    const QImage still = render(size, record, env);
    EXPECT_EQ(still, render(size, record, later));
    // The still disc is the paused one.
    info.playing = false;
    // A paused track is still made by playing(), with playing = false in its info.
    MusicWidget paused(WidgetKind::Record, nullptr);
    paused.fixed = NowPlayingState::playing(info);
    EXPECT_EQ(paused.nextRedraw(env), Redraw::Never);
    // Motion goes back on so that isCurrentFace alone accounts for the stop.
    record.setReduceMotion(false);
    env.isCurrentFace = false;
    EXPECT_EQ(record.nextRedraw(env), Redraw::Never);
    EXPECT_EQ(render(size, record, env), still);
}
