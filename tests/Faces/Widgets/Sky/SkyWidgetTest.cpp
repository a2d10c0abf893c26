/*
 * Checks the figures behind the weather card: how many hours, bars and days fit a size, the scales
 * for the temperature line and the forecast bars, bar colours by theme, and when data counts as
 * stale. The functions are static and take plain values, so nothing is drawn. The forecast scale
 * is worked out over all days first and then passed to the bar function for a single day.
 */
#include "Faces/Widgets/Sky/SkyWidget.h"

#include <gtest/gtest.h>

TEST(SkyWidget, CountsBySize)
{
    struct Case
    {
        qreal w;
        qreal h;
        int hours;
        int bars;
        int days;
    };
    // u = 100: small 100 × 100, medium 200 × 100, large 200 × 200.
    const Case cases[] = {
        {100, 100, 4, 6, 3},
        {190, 100, 4, 6, 3}, // 1.9 u is not wide
        {200, 100, 8, 6, 5},
        {200, 200, 8, 8, 7},
        {320, 100, 8, 6, 5}, // 3.2 u is not very wide
        {330, 100, 12, 12, 6},
        {330, 200, 12, 12, 7},
    };
    for (const Case &c : cases) {
        // Packs both sides into one number for the failure message: 200 × 100 reads 200100.
        SCOPED_TRACE(c.w * 1000 + c.h);
        EXPECT_EQ(SkyWidget::hourCount(c.w, 100), c.hours);
        EXPECT_EQ(SkyWidget::windBars(c.w, c.h, 100), c.bars);
        EXPECT_EQ(SkyWidget::forecastDays(c.w, c.h, 100), c.days);
    }
}

TEST(SkyWidget, ScalesOfTheLinesAndBars)
{
    using Range = SkyWidget::Range;
    // The range is at least ten degrees wide, centred on flat data: 12 gives 7 to 17. A wider
    // spread gets one degree of margin at each end.
    EXPECT_EQ(SkyWidget::hourlyRange({}), (Range{-5, 5}));
    EXPECT_EQ(SkyWidget::hourlyRange({12, 12, 12}), (Range{7, 17}));
    EXPECT_EQ(SkyWidget::hourlyRange({-10, 20}), (Range{-11, 21}));

    EXPECT_EQ(SkyWidget::forecastScale({}), (Range{0, 1}));
    // The two numbers are the high and then the low. Equal values widen the scale to 5 to 6, so a
    // position on it never divides by zero.
    const QList<WeatherDay> same = {{{}, 5, 5, {}}, {{}, 5, 5, {}}};
    EXPECT_EQ(SkyWidget::forecastScale(same), (Range{5, 6}));
    const QList<WeatherDay> spread = {{{}, 12, 3, {}}, {{}, 18, 7, {}}};
    const Range scale = SkyWidget::forecastScale(spread);
    EXPECT_EQ(scale, (Range{3, 18}));

    // The coldest low starts at the leading end; the warmest high ends at the trailing end.
    auto [x, w] = SkyWidget::rangeBar(3, 12, scale, 150, 4);
    EXPECT_DOUBLE_EQ(x, 0);
    // (12 - 3) / (18 - 3) × 150 = 90.
    EXPECT_DOUBLE_EQ(w, 90);
    std::tie(x, w) = SkyWidget::rangeBar(7, 18, scale, 150, 4);
    // The start is (7 - 3) / 15 × 150 = 40 and the width 110, which together reach the end.
    EXPECT_DOUBLE_EQ(x + w, 150);
    // A day whose low equals its high is a dot, as wide as high.
    std::tie(x, w) = SkyWidget::rangeBar(5, 5, SkyWidget::forecastScale(same), 150, 4);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(w, 4);
}

TEST(SkyWidget, BarColoursFollowThePalette)
{
    EXPECT_EQ(SkyWidget::barStart(Theme::night()), Theme::night().primary.toColor());
    EXPECT_EQ(SkyWidget::barStart(Theme::dark()), Theme::signalBlue.toColor());
    EXPECT_EQ(SkyWidget::barStart(Theme::light()),
              Theme::signalBlue.readable(Theme::light().background, 3.0).toColor());
}

TEST(SkyWidget, StaleRuleAndHighLow)
{
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime expires(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    WeatherFace::Content content;
    content.kind = WeatherFace::Content::Kind::Forecast;
    content.fetched = expires.addSecs(-3600);
    content.expires = expires;
    // Data may outlive its expiry by 300 s inclusive; one second more makes it stale.
    EXPECT_FALSE(WeatherFace::staleFetched(content, expires.addSecs(300)));
    EXPECT_TRUE(WeatherFace::staleFetched(content, expires.addSecs(301)));
    content.failed = true;
    // A failed update marks the data at once, even ten minutes before it expires. Without a fetch
    // time there is nothing to mark, failed or not.
    EXPECT_TRUE(WeatherFace::staleFetched(content, expires.addSecs(-600)));
    content.fetched.reset();
    EXPECT_FALSE(WeatherFace::staleFetched(content, expires.addSecs(-600)));

    QList<WeatherHour> hours;
    // The offset of ten puts hour h at h:00 on the same day. Temperatures repeat 0 to 6, so after
    // 10:00 both 6° (13:00) and 0° (14:00) still occur.
    for (int h = 0; h < 24; ++h)
        hours << WeatherHour{expires.addSecs(3600LL * (h - 10)),
                             double(h % 7),
                             std::nullopt,
                             std::nullopt};
    EXPECT_EQ(SkyWidget::highLow(hours, expires, uk), u"H 6°  L 0°"_qs);
    // At 23:30 just the 23:00 hour remains, and no high and low are given.
    EXPECT_EQ(SkyWidget::highLow(hours, expires.addSecs(13 * 3600 + 1800), uk), QString());
}
