/*
 * Checks which links `LinkOpener` lets through and what it does with them. Each test after the
 * first builds a `Rig`, which catches the log lines in a vector and the trace in a string, and
 * compares these and the opener's count with what `open` returned. Headless rigs start nothing;
 * the others name a program that does not exist, a small script or `true`, so no browser comes up.
 */
#include "engine/platform/links.h"

#include "engine/core/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::LinkOpener;

struct Rig {
    std::ostringstream out;
    engine::Trace trace;
    // Declared above `links`, whose callback appends to it through `this`; `out` and `trace`
    // likewise come before what is handed their address.
    std::vector<std::string> log;
    LinkOpener links;

    explicit Rig(bool headless)
        : links(headless, &trace, [this](std::string_view line) { log.emplace_back(line); }) {
        trace.open(&out);
        links.opener = "nighthouse-test-no-such-opener";
    }
};

TEST(Links, OnlyHttpAndHttpsLinksWithAHostAreAllowed) {
    struct Case { const char* url; bool allowed; };
    for (const Case& c : {Case{"https://example.org/x", true},
                          Case{"HTTP://a.b", true},
                          Case{"hTTpS://play.google.com/store/apps/details?id=a.b&hl=et", true},
                          Case{"https://user@host:8080/p#f", true},
                          Case{"http://[::1]:80/", true},
                          Case{"javascript:alert(1)", false},
                          Case{"file:///etc/passwd", false},
                          Case{"ftp://x", false},
                          Case{"https://", false},
                          Case{"https:///path", false},
                          Case{"https://:443/", false},
                          Case{"https://user@/", false},
                          Case{"https:example.org", false},
                          Case{" https://a.b", false},
                          Case{"https://a b", false},
                          Case{"https://a\nb", false},
                          Case{"https://a\tb", false},
                          Case{"https://a.b/\x7f", false},
                          Case{"https://a.b/`id`", false},
                          Case{"https://a.b/x;reboot", false},
                          Case{"https://a.b/it's", false},
                          Case{"https://a.b/\"x\"", false},
                          Case{"https://a.b/x%3Breboot%27", true},
                          Case{"https://a.b/?q=$(id)", true},           // no shell ever reads it
                          Case{"JAVASCRIPT:alert(1)//https://a.b", false},
                          Case{"file:https://a.b", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LinkOpener::is_allowed(c.url), c.allowed);
    }
}

TEST(Links, RefusedLinkIsLoggedOnOneLineAndNotCounted) {
    struct Case { const char* url; const char* line; };
    for (const Case& c : {Case{"file:///etc/passwd",
                               R"(links: refusing "file:///etc/passwd"; only http and https links are opened)"},
                          Case{"https://a\nb", R"(links: refusing "https://a\x0ab"; only http and https links are opened)"}}) {
        SCOPED_TRACE(c.url);
        // Not headless, so a link that got past the check would be tried, and the missing opener
        // would log a different line.
        Rig rig(false);
        EXPECT_FALSE(rig.links.open(c.url));
        EXPECT_EQ(rig.log, std::vector<std::string>{c.line});
        EXPECT_EQ(rig.links.opened(), 0);
        EXPECT_EQ(rig.links.last(), "");
        EXPECT_EQ(rig.out.str(), "");
    }
}

TEST(Links, HeadlessOpenIsCountedAndTracedButStartsNothing) {
    Rig rig(true);                                // the opener does not exist: starting it would log
    EXPECT_TRUE(rig.links.open("https://example.org/x"));
    EXPECT_TRUE(rig.links.open("https://example.org/y"));
    EXPECT_EQ(rig.log, std::vector<std::string>{});
    EXPECT_EQ(rig.links.opened(), 2);
    EXPECT_EQ(rig.links.last(), "https://example.org/y");
    // The fragment ends in the closing brace, so the url has to be the event's last field; what
    // comes before it is left open.
    EXPECT_NE(rig.out.str().find(R"("event":"url","url":"https://example.org/x"})"), std::string::npos);
}

TEST(Links, OpenerThatCannotStartIsLogged) {
    Rig rig(false);
    EXPECT_FALSE(rig.links.open("https://example.org/x"));
    EXPECT_EQ(rig.log, std::vector<std::string>{
                           R"(links: could not start "nighthouse-test-no-such-opener" (No such file or directory))"});
}

// The link reaches the opener as one argument, unchanged: no shell splits or expands it.
TEST(Links, TheOpenerGetsTheLinkAsItsOneArgument) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("nh-links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path opener = dir / "opener", heard = dir / "heard";
    // The script writes its argument count and first argument to a side file, then renames it. The
    // rename puts the finished file in place in one go, so the loop below cannot read half of it.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << heard.string() << ".part\"\nmv \""
                          << heard.string() << ".part\" \"" << heard.string() << "\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    Rig rig(false);
    rig.links.opener = opener.string();
    const std::string url = "https://a.b/x?q=$(id)&r=*&s=(1)";
    ASSERT_TRUE(rig.links.open(url));
    std::string text;
    // The opener runs on its own after `open` returns, so its file is polled up to 500 times, 10
    // ms apart, about 5 s. While the file is missing the text stays empty and the loop goes on.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(heard);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(text, "1\n" + url + "\n");
    EXPECT_EQ(rig.log, std::vector<std::string>{});
    std::filesystem::remove_all(dir);
}

TEST(Links, OpenerIsStartedFromThePath) {
    Rig rig(false);
    // A name without a slash is looked up in PATH. `true` ignores its arguments and exits at once.
    rig.links.opener = "true";
    EXPECT_TRUE(rig.links.open("https://example.org/x"));
    EXPECT_TRUE(rig.links.open("https://example.org/y"));    // reaps the first if it has exited
    EXPECT_EQ(rig.log, std::vector<std::string>{});
}

}  // namespace
