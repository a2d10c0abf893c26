/*
 * Checks when a break should wait: which single reason is drawn from a set of readings, and
 * whether a full-screen window really shows media. The second answer comes from the front program
 * and the idle holds that programs have taken.
 */
#include "Core/Breaks/SmartPause.h"

#include <gtest/gtest.h>

TEST(SmartPause, reasonPrecedence)
{
    struct Case
    {
        const char *name;
        SmartPauseSignals readings;
        std::optional<SmartPauseReason> reason;
    };
    // The readings are call, sharing, full screen, button down, typing rate and seconds since the
    // last key, and the first reason in that order wins. Typing needs a rate of at least 2 and a
    // key less than 2 seconds ago; a held button counts by itself, even after 99 seconds.
    const Case cases[] = {
        {"call outranks sharing", {true, true, true, true, 5, 0}, SmartPauseReason::Call},
        {"sharing", {false, true, true, false, 0, 9}, SmartPauseReason::Sharing},
        {"full screen", {false, false, true, false, 0, 9}, SmartPauseReason::Fullscreen},
        {"button down", {false, false, false, true, 0, 99}, SmartPauseReason::Typing},
        {"fast recent typing", {false, false, false, false, 2, 1.9}, SmartPauseReason::Typing},
        {"typing two seconds ago", {false, false, false, false, 2, 2}, std::nullopt},
        {"slow typing", {false, false, false, false, 1.9, 0}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.readings.reason(), c.reason);
    }
}

TEST(SmartPause, fullscreenMedia)
{
    const qint64 own = 100;
    const FrontProgram browser{200, "firefox", "Network;WebBrowser;"};
    struct Case
    {
        const char *name;
        FrontProgram front;
        QList<IdleHold> holds;
        bool media;
    };
    // A hold counts only if it blocks, covers idle and is not our own. From the front program's
    // own process (200) any stated reason will do; from another process (201) the reason must
    // mention video, in upper or lower case. Games are known by category and the presentation
    // program by its name, without a hold.
    const Case cases[] = {
        {"a game without holds", {300, "supertux2", "Game;ArcadeGame;"}, {}, true},
        {"a presentation program", {300, "libreoffice-impress", ""}, {}, true},
        {"the front program holds idle itself",
         browser,
         {{"idle", "x", "anything", "block", 200}},
         true},
        {"a helper plays Video",
         browser,
         {{"idle:sleep", "helper", "Playing VIDEO", "block", 201}},
         true},
        {"a helper for something else", browser, {{"idle", "helper", "backup", "block", 201}}, false},
        {"our own hold never counts", browser, {{"idle", "velmarch", "video", "block", own}}, false},
        {"a delay is not a hold", browser, {{"idle", "x", "video", "delay", 201}}, false},
        {"a sleep hold is not idle", browser, {{"sleep", "x", "video", "block", 201}}, false},
        {"a plain window", browser, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fullscreenShowsMedia(c.front, c.holds, own), c.media);
    }
}
