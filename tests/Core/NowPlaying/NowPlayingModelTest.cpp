/*
 * Checks the model that stands between a now playing source and its followers. follow() returns a
 * handle, and the source runs while at least one handle is alive. States given to the fake's
 * report() reach the model, which signals changes, while send() passes commands the other way. The
 * fake is declared before the model and the handles, so it is destroyed last.
 */
#include "Core/NowPlaying/NowPlayingModel.h"

#include "Support/Fakes/FakeNowPlayingSource.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

NowPlayingInfo song(bool playing = true)
{
    return NowPlayingInfo{"Song", "Artist", "", playing, "rhythmbox", {}, 200.0, 1.0, 1000.0, true};
}

} // namespace

TEST(NowPlayingModelTest, RunsTheSourceWhileAnyoneFollowsAndKeepsTheLastState)
{
    FakeNowPlayingSource source;
    NowPlayingModel model(source);
    EXPECT_EQ(model.state().kind, NowPlayingState::Kind::Loading);
    auto first = model.follow();
    auto second = model.follow();
    EXPECT_EQ(source.starts, 1);
    source.report(NowPlayingState::playing(song()));
    // One handle is still alive, so the source must keep running until the second is released.
    first.reset();
    EXPECT_EQ(source.stops, 0);
    second.reset();
    EXPECT_EQ(source.stops, 1);
    EXPECT_TRUE(model.state().isPlaying());
    auto again = model.follow();
    EXPECT_EQ(source.starts, 2);
}

TEST(NowPlayingModelTest, NotifiesOnlyOnRealChanges)
{
    FakeNowPlayingSource source;
    NowPlayingModel model(source);
    // Watching starts before follow(), so the count of 1 below also shows that following alone
    // signals nothing.
    QSignalSpy changed(&model, &NowPlayingModel::stateChanged);
    auto follow = model.follow();
    source.report(NowPlayingState::playing(song()));
    source.report(NowPlayingState::playing(song()));
    EXPECT_EQ(changed.count(), 1);
    source.report(NowPlayingState::playing(song(false)));
    source.report(NowPlayingState::nothing());
    source.report(NowPlayingState::nothing());
    EXPECT_EQ(changed.count(), 3);
}

TEST(NowPlayingModelTest, SendsTransportOnlyWhileAnItemIsShown)
{
    struct Case
    {
        const char *name;
        // Empty means that nothing is reported and the model stays in Loading.
        std::optional<NowPlayingState> state;
        bool sent;
    };
    const Case cases[] = {
        {"loading", std::nullopt, false},
        {"nothing", NowPlayingState::nothing(), false},
        {"denied", NowPlayingState::denied("Spotify"), false},
        {"playing", NowPlayingState::playing(song()), true},
        {"paused", NowPlayingState::playing(song(false)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNowPlayingSource source;
        NowPlayingModel model(source);
        auto follow = model.follow();
        if (c.state)
            source.report(*c.state);
        model.send(NowPlayingCommand::Next);
        EXPECT_EQ(source.sent.size(), c.sent ? 1u : 0u);
    }
}
