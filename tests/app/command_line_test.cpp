/*
 * Hands lists of arguments to the command-line parser and checks the CommandLine it returns, which
 * holds either an error text or the options read. Refused lines sit in one table and are matched
 * by the start of their message. Accepted lines are checked option by option, together with the
 * defaults of an empty line, the rule that decides whether a run opens a window, and the help
 * text. The limits tried in the refusal table have their accepted neighbours in the test that
 * reads the options, so a changed limit has to be changed in both places.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list starts at the first real argument, without a program name. Taking the vector by value
// lets a test write a braced list at the call.
app::CommandLine parse(std::vector<std::string> args) { return app::parse_command_line(args); }

TEST(CommandLine, BadCommandLinesAreRefusedWithWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Several rows sit just outside a limit. Seeds end at 4294967295, so 4294967296 is refused. A
    // year at the default rate is 31536000 * 60 = 1892160000 frames, so 1892160001 is one too
    // many. The value 9223372036854775807 still reads as a whole number and fails on the year,
    // while 99999999999999999999 does not fit 64 bits and fails as a number.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"game.scn"}, "unexpected word \"game.scn\"; options start with --"},
        {{"--fps"}, "--fps needs a value"},
        {{"--fps", "0"}, "--fps: \"0\" is not a whole number of frames a second from 1 to 1000"},
        {{"--fps=abc"}, "--fps: \"abc\" is not a whole number"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed: \"4294967296\" is not"},
        {{"--seconds", "nan"}, "--seconds: \"nan\" is not a number of seconds"},
        {{"--seconds", "-2"}, "--seconds: \"-2\" is not a number of seconds"},
        {{"--frames", "1.5"}, "--frames: \"1.5\" is not a whole number of frames"},
        // Numbers past a year of game time, or with something after them, would run for ever
        // or overflow the frame count.
        {{"--seconds", "1e18"}, "--seconds: \"1e18\" is not a number of seconds from 0 to a year (31536000)"},
        {{"--seconds", "31536000.5"}, "--seconds: \"31536000.5\" is not a number of seconds from 0 to a year"},
        {{"--seconds", "inf"}, "--seconds: \"inf\" is not a number of seconds"},
        {{"--seconds", "10s"}, "--seconds: \"10s\" is not a number of seconds"},
        {{"--frames", "9223372036854775807"},
         "--frames: 9223372036854775807 frames at 60 a second run past a year of game time"},
        {{"--frames", "1892160001"}, "--frames: 1892160001 frames at 60 a second run past a year"},
        {{"--frames", "99999999999999999999"}, "--frames: \"99999999999999999999\" is not a whole number"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a whole number of frames"},
        {{"--fps", "60.0"}, "--fps: \"60.0\" is not a whole number"},
        {{"--seed", "7 "}, "--seed: \"7 \" is not a whole number"},
        {{"--screenshot", "a.png", "--at", "1e9"}, "--at: \"1e9\" is not a number of seconds from 0 to a year"},
        {{"--nights", "2147483647"}, "--nights: \"2147483647\" is not a whole number of games from 1 to 10000"},
        {{"--soak", "20000"}, "--soak: \"20000\" is not a whole number of nights from 1 to 10000"},
        {{"--platform", "ios"}, "--platform: \"ios\" is not a platform; write linux or android"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--fps", "30", "--fps=40"}, "--fps is given twice"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--seconds", "1", "--frames", "2"}, "--seconds and --frames both set the run length; give one"},
        {{"--script", "a.scn", "--frames", "2"}, "--script runs as long as its scenario"},
        {{"--script", "a.scn", "--autoplay"}, "--script and --autoplay both drive the game"},
        {{"--nights", "0"}, "--nights: \"0\" is not a whole number of games"},
        {{"--nights", "2", "--script", "a.scn"}, "--script and --autoplay both drive the game"},
        {{"--nights", "2", "--trace", "-"}, "--nights plays whole games from the start"},
        {{"--nights", "2", "--seconds", "5"}, "--nights plays whole games; --seconds is for a single run"},
        {{"--report", "r.json"}, "--report belongs to --nights N"},
        {{"--autoplay", "--capture-map", "c.png"}, "--capture-map belongs to --nights N"},
        {{"--jobs", "4"}, "--jobs belongs to --nights N"},
        {{"--nights", "2", "--jobs", "0"}, "--jobs: \"0\" is not a whole number of worker processes"},
        {{"--difficulty", "hard"}, "--difficulty is the built-in player's; add --autoplay"},
        {{"--autoplay", "--difficulty", "brutal"}, "--difficulty: \"brutal\" is not a difficulty"},
        {{"--soak", "10", "--nights", "2"}, "--soak plays nights of its own"},
        {{"--record", "run.scn", "--headless"}, "--record writes a run in the window as a scenario"},
        {{"--record", "run.scn", "--script", "a.scn"}, "--record writes a run in the window as a scenario"},
        {{"--screenshot", "a.png"}, "--screenshot needs --at S"},
        {{"--at", "3"}, "--at needs --screenshot FILE"},
        {{"--screenshot", "a.png", "--at", "1", "--script", "a.scn"}, "--script takes its pictures with its screenshot"},
        {{"--screenshot", "a.png", "--at", "1", "--seconds", "3"}, "--screenshot runs until --at"},
        {{"--screenshot", "a.png", "--at", "-1"}, "--at: \"-1\" is not a number of seconds"},
        {{"--window", "0x0"}, "--window: \"0x0\" is not a size WxH"},
        {{"--window", "1280"}, "--window: \"1280\" is not a size WxH"},
        {{"--window", "1280x720x3"}, "--window: \"1280x720x3\" is not a size WxH"},
        {{"--window", "20000x720"}, "--window: \"20000x720\" is not a size WxH"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"--trace", ""}, "--trace: \"\" is not a file name or -"},
        {{"--render-clip", "surm"}, "--render-clip needs a clip name and a WAV file"},
        {{"--render-clip", "surm", "--headless"}, "--render-clip needs a clip name and a WAV file"},
        {{"--render-clip", "surm", "a.wav", "--script", "a.scn"}, "--render-clip writes one clip and exits; it does not take --script"},
        {{"--render-clip", "surm", "a.wav", "--record-audio", "b.wav"}, "--render-clip writes one clip and exits"},
        {{"--map", "a.png", "--record-audio", "b.wav"}, "--map draws the house and exits; there is no run to record"},
        {{"--record-audio="}, "--record-audio: \"\" is not a file name"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // The rows share the two expectations below, so the joined arguments are what tells which
        // row a failure belongs to. Both are EXPECT, which lets the remaining rows run after a
        // failure.
        SCOPED_TRACE(joined);
        app::CommandLine r = parse(c.args);
        EXPECT_FALSE(r.ok());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. A row may therefore stop early: the one for seed 4294967296 ends at "is
        // not" and leaves the rest of the sentence open.
        EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << r.error;
    }
}

TEST(CommandLine, ReadsEveryOptionIntoOptions) {
    // Both spellings of a value are mixed here, "--fps=30" in one word and "--seed" followed by
    // its value. The seed is the largest one accepted and would not fit a signed 32-bit integer.
    app::CommandLine r = parse({"--script", "tests/scenarios/menu_basics.scn", "--trace", "-", "--fps=30", "--seed",
                                "4294967295", "--platform", "android", "--prefs", "p.json", "--screen", "mang"});
    ASSERT_TRUE(r.ok()) << r.error;
    // This refers into r, so after the next assignment to r it would show the new parse. The later
    // checks read r.options for that reason.
    const app::Options& o = r.options;
    EXPECT_EQ(o.script, "tests/scenarios/menu_basics.scn");
    EXPECT_EQ(o.trace, "-");
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.platform, engine::Platform::android);
    EXPECT_EQ(o.prefs_path, "p.json");
    EXPECT_EQ(o.screen, "mang");
    EXPECT_TRUE(o.is_headless());  // implied by --script

    r = parse({"--headless", "--seconds", "2.5"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.is_headless());
    EXPECT_EQ(r.options.seconds, 2.5);
    // The run length stays in the unit it was given in: --seconds does not fill in frames as well.
    EXPECT_FALSE(r.options.frames);

    // A year of game time is the longest run.
    EXPECT_TRUE(parse({"--seconds", "31536000"}).ok());
    EXPECT_TRUE(parse({"--frames", "1892160000"}).ok());
    // The frame limit follows --fps: 31536000 s * 1000 = 31536000000 frames, a count that needs
    // more than 32 bits.
    EXPECT_TRUE(parse({"--fps", "1000", "--frames", "31536000000"}).ok());

    // This option takes two words, the clip and the file to write, and implies a run without a
    // window.
    r = parse({"--render-clip", "karu_sammud", "steps.wav"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.render_clip, "karu_sammud");
    EXPECT_EQ(r.options.render_clip_file, "steps.wav");
    EXPECT_TRUE(r.options.is_headless());

    // Recording the sound goes together with a script, though the table above refuses it beside
    // --map and --render-clip.
    r = parse({"--script", "a.scn", "--record-audio=night.wav", "--seed", "3"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.record_audio, "night.wav");

    r = parse({});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.is_headless());  // the window program
    EXPECT_EQ(r.options.fps, 60);
    // The seed and the settings file stay unset when they are not named, so a caller can tell "not
    // given" from a value, unlike fps or the window size, which get defaults.
    EXPECT_FALSE(r.options.seed);
    EXPECT_FALSE(r.options.prefs_path);
    EXPECT_EQ(r.options.platform, engine::Platform::linux_desktop);
    EXPECT_EQ(r.options.window_width, 1280);
    EXPECT_EQ(r.options.window_height, 720);
    EXPECT_TRUE(r.options.vsync);
    EXPECT_FALSE(r.options.fullscreen);

    // Of these switches --no-vsync works the other way round: vsync is on by default and the
    // switch turns it off.
    r = parse({"--window", "640x480", "--fullscreen", "--no-vsync", "--stats"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.options.is_headless());
    EXPECT_EQ(r.options.window_width, 640);
    EXPECT_EQ(r.options.window_height, 480);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_FALSE(r.options.vsync);
    EXPECT_TRUE(r.options.stats);
}

TEST(CommandLine, TheBuiltInPlayersOptions) {
    // The options --report, --capture-map and --jobs are refused without --nights, so they are
    // read here on one line with it. The word "hard" is kept as the number 3.
    app::CommandLine r = parse({"--nights", "600", "--difficulty", "hard", "--seed", "7", "--report", "b.json",
                                "--capture-map", "c.png", "--jobs", "4"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.nights, 600);
    EXPECT_EQ(r.options.difficulty, 3);
    EXPECT_EQ(r.options.report, "b.json");
    EXPECT_EQ(r.options.capture_map, "c.png");
    EXPECT_EQ(r.options.jobs, 4);
    EXPECT_TRUE(r.options.is_headless());
    // A difficulty may be written as a word or as its number. The first element has to name
    // std::pair, because the bare brace lists after it take their type from it. The loop passes
    // --autoplay since --difficulty on its own is refused.
    for (const auto& [word, difficulty] : {std::pair{"easy", 1}, {"1", 1}, {"medium", 2}, {"3", 3}}) {
        r = parse({"--autoplay", "--difficulty", word});
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.difficulty, difficulty) << word;
    }
    r = parse({"--soak", "50", "--seed", "3"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.soak, 50);
}

// Drawing the map, playing many nights, soaking and taking a screenshot each imply a run without a
// window. The built-in player alone does not: --autoplay keeps the window unless --headless is
// added.
TEST(CommandLine, WhatRunsWithoutAWindow) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
    };
    for (const Case& c : {Case{{}, false}, Case{{"--map", "house.png"}, true}, Case{{"--nights", "3"}, true},
                          Case{{"--autoplay"}, false}, Case{{"--autoplay", "--headless"}, true},
                          Case{{"--soak", "5"}, true},
                          Case{{"--screenshot", "a.png", "--at", "2"}, true}}) {
        // The first row has no arguments, and args[0] on its empty vector would be undefined.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        app::CommandLine r = parse(c.args);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.is_headless(), c.headless);
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    app::CommandLine r = parse({"--help"});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.options.help);
    // Options are looked up together with their placeholder, as in "--trace FILE|-", so the help
    // has to show what value an option takes as well as its name.
    const std::string help = app::help_text();
    for (const char* option : {"--headless", "--screen NAME", "--seed N", "--prefs FILE", "--fps N", "--seconds S",
                               "--frames N", "--script FILE", "--trace FILE|-", "--platform NAME", "--autoplay",
                               "--nights N", "--difficulty D", "--report FILE.json", "--capture-map FILE.png", "--jobs N",
                               "--soak N", "--screenshot FILE", "--at S", "--map FILE.png", "--window WxH",
                               "--fullscreen", "--no-vsync", "--stats", "--record-audio FILE.wav",
                               "--render-clip NAME FILE.wav", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
