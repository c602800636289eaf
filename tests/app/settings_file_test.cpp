/*
 * Checks how settings JSON becomes game and advert settings, and how bad input is reported.
 * Loading takes a path, while parsing takes the text and a name that the expected messages repeat,
 * so most cases need no file on disk. Both give back a result whose ok() is asserted before its
 * values are read. Expected errors start with "settings: ", then the file, then the dotted field
 * where one is at fault, then the reason.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsFile, TheShippedFileLoads) {
    // NH_SOURCE_DIR has to be a string literal, because the path is formed by joining adjacent
    // literals at compile time.
    app::LoadedSettings s = app::load_settings_file(NH_SOURCE_DIR "/content/settings.json");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_FALSE(s.settings.game.interstitial_unit.empty());
    EXPECT_FALSE(s.settings.game.link_store.empty());
}

TEST(SettingsFile, ReadsEveryField) {
    app::LoadedSettings s = app::parse_settings(R"({
        // comments are allowed
        "ads": {"interstitial_unit": "i", "rewarded_unit": "r", "test_interstitial_unit": "t",
                "fill": false, "load_delay": 0.25, "show_length": 2, "failure_text": "Nothing"},
        "links": {"photos": "https://a.example/p", "videos": "http://b.example/v", "store": "https://c.example/s"}
    })",
                                                "s.json");
    ASSERT_TRUE(s.ok()) << s.error;
    const auto& g = s.settings.game;
    const auto& a = s.settings.ads;
    EXPECT_EQ(g.interstitial_unit, "i");
    EXPECT_EQ(g.rewarded_unit, "r");
    EXPECT_EQ(g.test_interstitial_unit, "t");
    EXPECT_FALSE(a.fill);
    // Exact comparison works here because 0.25 and 2 have exact binary forms; a value such as 0.1
    // could differ if the field were a float.
    EXPECT_EQ(a.load_delay, 0.25);
    EXPECT_EQ(a.show_length, 2.0);
    EXPECT_EQ(a.failure_text, "Nothing");
    EXPECT_EQ(g.link_photos, "https://a.example/p");
    EXPECT_EQ(g.link_videos, "http://b.example/v");
    EXPECT_EQ(g.link_store, "https://c.example/s");

    // What a file leaves out keeps its default.
    s = app::parse_settings(R"({"ads": {"fill": false}})", "s.json");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_FALSE(s.settings.ads.fill);
    // Compared with freshly built defaults rather than literals, so changing a default does not
    // break this test.
    EXPECT_EQ(s.settings.ads.load_delay, engine::AdSimulation{}.load_delay);
    EXPECT_EQ(s.settings.game.link_store, game::GameSettings{}.link_store);
}

TEST(SettingsFile, ABadFileIsRefusedWithTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first text lacks its last closing brace, and 1e400 is beyond the range of a double, so
    // both must fail as JSON before any field is checked.
    for (const Case& c : {
             Case{R"({"ads": {"fill": true})", "settings: s.json: not valid JSON: "},
             Case{R"({"ads": {"load_delay": 1e400}})", "settings: s.json: not valid JSON: "},
             Case{R"([1, 2])", "settings: s.json: expected an object with \"ads\" and \"links\", found a list"},
             Case{R"({"advert": {}})", "settings: s.json: advert: unknown section; the sections are ads and links"},
             Case{R"({"ads": 3})", "settings: s.json: ads: expected an object, found the number 3"},
             Case{R"({"ads": {"fil": true}})",
                  "settings: s.json: ads.fil: unknown setting; known in ads: interstitial_unit,"},
             Case{R"({"ads": {"fill": "yes"}})",
                  "settings: s.json: ads.fill: expected true or false, found the text \"yes\""},
             Case{R"({"ads": {"load_delay": -1}})",
                  "settings: s.json: ads.load_delay: expected a number of seconds (0 or more), found the number -1"},
             Case{R"({"ads": {"rewarded_unit": ""}})",
                  "settings: s.json: ads.rewarded_unit: expected a text that is not empty"},
             Case{
                 R"({"links": {"store": "ftp://x.example/s"}})",
                 "settings: s.json: links.store: expected an http or https link, found the text \"ftp://x.example/s\""},
             Case{R"({"links": {"photos": "https://a.example/a b"}})",
                  "settings: s.json: links.photos: expected an http or https link"},
         }) {
        SCOPED_TRACE(c.text);
        app::LoadedSettings s = app::parse_settings(c.text, "s.json");
        EXPECT_FALSE(s.ok());
        // rfind from position 0 can match only at the very start, so 0 means the error begins with
        // the expected text. Whatever follows, such as the parser's own words or the rest of the
        // known settings, is left open.
        EXPECT_EQ(s.error.rfind(c.error, 0), 0u) << s.error;
    }
    app::LoadedSettings missing = app::load_settings_file("/nonexistent/settings.json");
    EXPECT_EQ(missing.error.rfind("settings: /nonexistent/settings.json: cannot be read", 0), 0u) << missing.error;
}

}  // namespace
