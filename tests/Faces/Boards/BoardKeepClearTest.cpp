/*
 * Checks that the weather card moves its credit line out of the corner where the owl sits. The
 * fixture writes a ready forecast to a cache file, so the model has data without any fetch. Each
 * case paints the same board twice on a device that records text, first with no area to keep clear
 * and then with the owl's, and compares where the credit landed.
 */
#include "Core/Boards/WidgetBoard.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Weather/WeatherModel.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Owl/MascotCorner.h"
#include "Faces/Weather/WeatherFace.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"
#include "Support/SpyDevice.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// All cache times and forecast hours are counted from this moment, and the manual clock stands at
// it.
const QDateTime s_now(QDate(2024, 3, 5), QTime(12, 20), QTimeZone::utc());

// Never answers: the forecast comes from the cache file alone.
struct QuietFetcher final : WeatherFetcher
{
    void start(const WeatherCache &, Done) override {}
    void cancel() override {}
};

// Builds 14 hourly steps around the fixed time. The 1200 seconds taken off turn 12:20 into a full
// hour: step 0 is 11:00, step 1 is 12:00 and step 13 is midnight. Temperatures run from 4 to 9 and
// start over.
QByteArray forecastBody()
{
    QStringList steps;
    for (int i = 0; i < 14; ++i) {
        const QDateTime hour = s_now.addSecs(3600 * (i - 1) - 1200);
        steps.append(QStringLiteral(
                         R"({"time":"%1","data":{"instant":{"details":{"air_temperature":%2,)"
                         R"("wind_speed":3.5}},"next_1_hours":{"summary":{"symbol_code":"rain"}}}})")
                         .arg(hour.toString(Qt::ISODate))
                         .arg(4 + i % 6));
    }
    return QStringLiteral(R"({"type":"Feature","properties":{"timeseries":[%1]}})")
        .arg(steps.join(u','))
        .toUtf8();
}

// The order of the members matters: the model uses the file, fetcher and clock, so it is declared
// last and destroyed first.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    ManualClock clock{s_now};
    QuietFetcher fetcher;
    QString file = dir.filePath(QStringLiteral("weather.json"));
    std::unique_ptr<WeatherModel> model;

    Fixture()
    {
        const WeatherLocation oslo = WeatherLocation::from(59.91, 10.75);
        WeatherCache cache = WeatherCache::fresh(oslo);
        cache.body = forecastBody();
        // Fetched a minute ago and good for another hour, so the forecast counts as current at the
        // fixed time.
        cache.fetched = s_now.addSecs(-60);
        cache.expires = s_now.addSecs(3600);
        cache.notBefore = s_now.addSecs(3600);
        // Has to be written and closed before the model is made on the same path.
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(cache.toJson());
        out.close();
        model = std::make_unique<WeatherModel>(file, fetcher, clock, [] { return 0.0; });
        defaults.setString(WeatherFace::PlaceKey, QStringLiteral("Oslo"));
        // The same coordinates as in the cache, so that the stored forecast belongs to the place
        // in the settings.
        defaults.setDouble(WeatherFace::LatitudeKey, 59.91);
        defaults.setDouble(WeatherFace::LongitudeKey, 10.75);
    }

    FaceView::Context context()
    {
        FaceView::Context context{jobs, false, {}};
        // A plain pointer: the fixture keeps the model and has to outlive any view made from this
        // context.
        context.weather = model.get();
        return context;
    }
};

} // namespace

TEST(BoardKeepClear, aWeatherCardInTheOwlsCornerKeepsItsCreditOutOfIt)
{
    struct Case
    {
        const char *name;
        QSize screen;
        QList<GridRect> cards; // the first is the weather's
    };
    // The weather card ends at column 12 and row 8 in every case, so it always fills the bottom
    // right corner, where the owl sits.
    const Case cases[] = {
        {"a large card on a 16:10 screen", {1920, 1200}, {{8, 4, 4, 4}}},
        {"a tall card on a 16:10 screen", {1920, 1200}, {{10, 4, 2, 4}}},
        // A card as high as the board lays the grid over the whole screen.
        {"a board filling a 16:9 screen", {1920, 1080}, {{8, 4, 4, 4}, {0, 0, 2, 8}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        WidgetBoard board;
        board.id = QStringLiteral("board1");
        board.glass = WidgetGlass::Frosted;
        for (const GridRect &card : c.cards) {
            // The first card finds the board still empty and becomes the weather; any later one is
            // a clock that just takes up room.
            const WidgetKind kind = board.widgets.isEmpty() ? WidgetKind::Weather
                                                            : WidgetKind::DigitalClock;
            board.widgets.append({QUuid::createUuid(), kind, card, {}, {}, {}});
        }
        WidgetBoardView view(f.context(), f.defaults);
        view.setBoard(board);
        view.applySettings();

        // Drawn at half scale: the board draws its cards straight, not
        // through their cached layers, so the spy sees every word.
        const QRectF bounds(QPointF(), QSizeF(c.screen) / 2);
        // Paints the board and returns the credit's rectangle in board coordinates, or nothing if
        // the cache was not read in time or the text was never drawn.
        const auto credit = [&](const QRectF &keepClear) -> std::optional<QRectF> {
            Environment env;
            env.now = s_now;
            env.keepClear = keepClear;
            // Comes before the wait, so that any reading it sets off is finished by the time the
            // card is painted.
            view.nextRedraw(env);
            // The weather card's cache is read on the work pool.
            if (!QTest::qWaitFor([&] { return !f.model->isReadingFile(); }, 5000))
                return std::nullopt;
            SpyDevice spy(c.screen);
            QPainter painter(&spy);
            painter.scale(2, 2);
            view.paint(painter, bounds, env);
            painter.end();
            for (const SpyDevice::Text &text : spy.texts) {
                // The spy reports positions after the scale of 2, so they are halved to compare
                // with the owl's rectangle.
                if (text.text == QStringLiteral("MET Norway"))
                    return QRectF(text.rect.topLeft() / 2, text.rect.size() / 2);
            }
            return std::nullopt;
        };
        const QRectF owl = MascotCorner::owlRect(bounds, MascotPlace::BottomTrailing);
        // The control run: if the credit did not lie in the corner to begin with, staying out of
        // it would prove nothing.
        const std::optional<QRectF> bare = credit(QRectF());
        ASSERT_TRUE(bare.has_value()) << "the card shows a forecast with its credit";
        EXPECT_TRUE(bare->intersects(owl))
            << "without the owl the credit lies in its corner: " << rectText(*bare);
        const std::optional<QRectF> kept = credit(owl);
        ASSERT_TRUE(kept.has_value());
        EXPECT_FALSE(kept->intersects(owl)) << rectText(*kept) << " " << rectText(owl);
        // The credit may move sideways but not up or down.
        EXPECT_NEAR(kept->bottom(), bare->bottom(), 0.5) << "still on the footer's line";
    }
}
