#include "engine/platform/links.h"

#include "engine/core/trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::LinkOpener;

struct Rig {
    std::ostringstream out;
    engine::Trace trace;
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
    EXPECT_NE(rig.out.str().find(R"("event":"url","url":"https://example.org/x"})"), std::string::npos);
}

TEST(Links, OpenerThatCannotStartIsLogged) {
    Rig rig(false);
    EXPECT_FALSE(rig.links.open("https://example.org/x"));
    EXPECT_EQ(rig.log, std::vector<std::string>{
                           R"(links: could not start "nighthouse-test-no-such-opener" (No such file or directory))"});
}

TEST(Links, OpenerIsStartedFromThePath) {
    Rig rig(false);
    rig.links.opener = "true";
    EXPECT_TRUE(rig.links.open("https://example.org/x"));
    EXPECT_TRUE(rig.links.open("https://example.org/y"));    // reaps the first if it has exited
    EXPECT_EQ(rig.log, std::vector<std::string>{});
}

}  // namespace
