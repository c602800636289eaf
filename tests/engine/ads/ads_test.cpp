/*
 * Runs adverts through a provider whose clock the tests move by hand, and compares what the
 * handlers heard, what was counted and what was traced. A request is answered either by the
 * simulation after its delay or, in manual mode, by explicit load, fail, reward and close calls.
 * Either way the state can change at once, while handlers run only inside deliver_events. A test
 * therefore sets its handlers, makes its calls, steps frames and then reads the recorded list,
 * where each entry carries the frame it was heard on.
 */
#include "engine/ads/ads.h"

#include "engine/core/trace.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::AdKind;
using engine::AdProvider;
using engine::AdSimulation;

// A provider on a clock the test moves by hand, stepped as the frame loop steps it: the clock
// advances at the start of a frame, then the advert step delivers.
struct Rig {
    // The provider and the trace both read this through lambdas that hold the rig's address, so a
    // Rig must stay where it was built.
    double t = 0;
    int frame = 0;
    std::ostringstream out;
    engine::Trace trace;
    // Declared after the clock value and the trace it points to, so it is destroyed before them.
    AdProvider ads;
    std::vector<std::string> heard;       // "what@frame", in the order the handlers ran

    explicit Rig(AdSimulation simulation = {}) : ads(std::move(simulation), [this] { return t; }, &trace) {
        trace.clock = [this] { return t; };
        trace.open(&out);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before delivery, so a handler run by the first step records frame 1, and one
            // due after a second records frame 60.
            ++frame;
            t += 1.0 / 60.0;
            ads.deliver_events();
        }
    }

    std::function<void()> hear(std::string what) {
        // The frame number is read when the handler runs, not when it is made; the text is copied
        // into the handler, so a temporary may be passed.
        return [this, what] { heard.push_back(what + "@" + std::to_string(frame)); };
    }

    // The advert events of the trace without their stamps: "kind":..,"what":..[,"message":..]
    std::vector<std::string> ad_trace() const {
        std::vector<std::string> events;
        std::istringstream lines(out.str());
        const std::string mark = "\"event\":\"ad\",";
        for (std::string line; std::getline(lines, line);)
            if (auto at = line.find(mark); at != std::string::npos)
                events.push_back(line.substr(at + mark.size(), line.size() - at - mark.size() - 1));
        return events;
    }
};

using Heard = std::vector<std::string>;

TEST(Ads, AutomaticRequestLoadsOrFailsExactlyAtItsDelay) {
    // due_frame is load_delay times 60 frames a second: 1.0 s gives 60, 0.5 s gives 30.
    struct Case { bool fill; double load_delay; int due_frame; const char* heard; const char* traced; };
    for (const Case& c : {Case{true, 1.0, 60, "loaded@60", R"("kind":"interstitial","what":"loaded")"},
                          Case{false, 0.5, 30, "failed Timeout@30",
                               R"("kind":"interstitial","what":"failed","message":"Timeout")"}}) {
        SCOPED_TRACE(c.heard);
        Rig rig({.fill = c.fill, .load_delay = c.load_delay, .failure_text = "Timeout"});
        auto ad = rig.ads.create_interstitial("unit");
        ad->on_loaded = rig.hear("loaded");
        ad->on_failed_to_load = [&](const std::string& message) {
            rig.heard.push_back("failed " + message + "@" + std::to_string(rig.frame));
        };
        ad->request();
        EXPECT_FALSE(rig.ads.manual_load(AdKind::interstitial));   // the simulation runs it

        // Stops one frame early: for the 1.0 s case 59 frames make about 0.983 s, so neither state
        // nor handler may have changed.
        rig.frames(c.due_frame - 1);
        EXPECT_FALSE(ad->is_loaded());
        EXPECT_EQ(rig.heard, Heard{});

        // The due frame's clock has reached the load (a sum of frame times, a hair short):
        // is_loaded answers at once, the handler waits for the advert step.
        rig.t += 1.0 / 60.0;
        EXPECT_EQ(ad->is_loaded(), c.fill);
        EXPECT_EQ(rig.heard, Heard{});
        // The clock was already moved by hand above, so only the rest of a frame is done here;
        // calling frames(1) would advance the time twice.
        ++rig.frame;
        rig.ads.deliver_events();
        EXPECT_EQ(rig.heard, Heard{c.heard});
        // Asking is_loaded ahead of the step adds no line and no second event: just the request
        // and its outcome are traced.
        EXPECT_EQ(rig.ad_trace(), (Heard{R"("kind":"interstitial","what":"requested","unit":"unit")", c.traced}));
        EXPECT_EQ(rig.ads.counts().interstitial_requests, 1);
    }
}

TEST(Ads, RewardedShowsOnceAndRewardsBeforeItCloses) {
    // A 1.0 s load falls on frame 60, and a 5.0 s show begun there lasts 300 frames and ends on
    // frame 360.
    Rig rig({.load_delay = 1.0, .show_length = 5.0});
    auto ad = rig.ads.create_rewarded("unit");
    ad->on_loaded = rig.hear("loaded");
    // hear returns a handler without arguments, while this one receives a reward, so it is made
    // and called on the spot.
    ad->on_rewarded = [&](const engine::Reward&) { rig.hear("reward")(); };
    ad->on_closed = rig.hear("closed");

    ad->request();
    ad->show();                                   // not loaded yet: nothing happens
    EXPECT_EQ(rig.ads.counts().rewarded_shows, 0);
    EXPECT_FALSE(rig.ads.is_showing());

    rig.frames(60);
    ASSERT_TRUE(ad->is_loaded());
    ad->show();
    ad->show();                                   // one show per request
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_TRUE(rig.ads.is_showing());
    EXPECT_EQ(rig.ads.counts().rewarded_shows, 1);

    // Frame 60 plus 299 is 359, one short of the end of the show.
    rig.frames(299);
    EXPECT_TRUE(rig.ads.is_showing());
    rig.frames(1);
    // Reward and close share frame 360, so it is their order in the list that shows the reward
    // comes first.
    EXPECT_EQ(rig.heard, (Heard{"loaded@60", "reward@360", "closed@360"}));
    EXPECT_FALSE(rig.ads.is_showing());
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_EQ(rig.ad_trace(), (Heard{R"("kind":"rewarded","what":"requested","unit":"unit")",
                                     R"("kind":"rewarded","what":"loaded")",
                                     R"("kind":"rewarded","what":"shown")",
                                     R"("kind":"rewarded","what":"reward")",
                                     R"("kind":"rewarded","what":"closed")"}));

    ad->request();                                // closed: the next round may begin
    EXPECT_EQ(rig.ads.counts().rewarded_requests, 2);
    EXPECT_EQ(rig.ads.counts().interstitial_requests, 0);
}

TEST(Ads, HandlersMayShowAndRequestFromInsideTheAdvertStep) {
    Rig rig({.load_delay = 1.0, .show_length = 2.0});
    auto interstitial = rig.ads.create_interstitial("unit");
    // Held outside the handler that creates it, since an advert destroyed at the end of that
    // handler would never report its load.
    std::unique_ptr<engine::RewardedAd> rewarded;
    interstitial->on_loaded = [&] {
        rig.hear("loaded")();
        // This runs inside deliver_events, so that step has to cope with a show, a new advert and
        // a new request arriving while it is still delivering.
        interstitial->show();
        rewarded = rig.ads.create_rewarded("other");
        rewarded->on_loaded = rig.hear("rewarded loaded");
        rewarded->request();
    };
    interstitial->on_closed = rig.hear("closed");
    interstitial->request();

    rig.frames(60);
    EXPECT_TRUE(rig.ads.is_showing());
    EXPECT_EQ(rig.ads.counts().interstitial_shows, 1);
    EXPECT_EQ(rig.ads.counts().rewarded_requests, 1);
    rig.frames(120);
    // The second advert is requested on frame 60 and loads on frame 120, in the middle of the
    // 120-frame show that closes on frame 180. A show in progress does not hold up another
    // advert's load.
    EXPECT_EQ(rig.heard, (Heard{"loaded@60", "rewarded loaded@120", "closed@180"}));
    EXPECT_FALSE(rig.ads.is_showing());
}

TEST(Ads, EventsOfADestroyedAdvertAreDropped) {
    Rig rig;
    auto first = rig.ads.create_interstitial("a");
    auto second = rig.ads.create_interstitial("b");
    auto survivor = rig.ads.create_interstitial("c");
    auto early = rig.ads.create_rewarded("d");
    // The captures are still used after first.reset(), so the provider must keep the running
    // callable alive even when the advert that held it is gone.
    first->on_loaded = [&] {
        second.reset();                          // its event is due in this same step
        first.reset();                           // the handler running now goes with it
        rig.hear("first")();
    };
    second->on_loaded = rig.hear("second");
    survivor->on_loaded = rig.hear("survivor");
    early->on_loaded = rig.hear("early");
    for (engine::Advert* ad : std::initializer_list<engine::Advert*>{first.get(), second.get(), survivor.get(), early.get()})
        ad->request();
    // Destroyed while still loading: its request stays in the trace, but no load may follow.
    early.reset();

    // Twice the time the loads take, so a late event of a destroyed advert would be noticed.
    rig.frames(120);
    EXPECT_EQ(rig.heard, (Heard{"first@60", "survivor@60"}));
    EXPECT_EQ(rig.ad_trace().size(), 6u);        // four requests, two loads
}

TEST(Ads, ManualModeWaitsForTheRunnerAndActsOnTheLatestAdvert) {
    Rig rig;
    rig.ads.manual = true;
    auto older = rig.ads.create_interstitial("a");
    auto newer = rig.ads.create_interstitial("b");
    older->on_loaded = rig.hear("older loaded");
    older->on_failed_to_load = [&](const std::string& m) { rig.hear("older failed " + m)(); };
    newer->on_loaded = rig.hear("newer loaded");
    older->request();
    newer->request();

    // 100 simulated seconds, far beyond the frame 60 on which the default simulation loads an
    // advert in the test above.
    rig.frames(6000);
    EXPECT_EQ(rig.heard, Heard{});
    EXPECT_FALSE(older->is_loaded());
    EXPECT_FALSE(rig.ads.manual_reward());
    EXPECT_FALSE(rig.ads.manual_close(AdKind::interstitial));

    // Both adverts are loading; the call goes to b, the later one.
    EXPECT_TRUE(rig.ads.manual_load(AdKind::interstitial));
    EXPECT_TRUE(newer->is_loaded());              // at once; the handler at the next step
    EXPECT_FALSE(older->is_loaded());
    // With b loaded, a is the only interstitial still loading, so the failure lands on it.
    EXPECT_TRUE(rig.ads.manual_fail(AdKind::interstitial, "No fill"));
    EXPECT_FALSE(rig.ads.manual_load(AdKind::interstitial));   // none is loading any more
    EXPECT_FALSE(rig.ads.manual_load(AdKind::rewarded));
    EXPECT_EQ(rig.heard, Heard{});
    rig.frames(1);
    // Both outcomes wait for the same step, frame 6001, and are delivered in the order of the
    // manual calls.
    EXPECT_EQ(rig.heard, (Heard{"newer loaded@6001", "older failed No fill@6001"}));

    newer->show();
    rig.frames(6000);
    EXPECT_TRUE(rig.ads.is_showing());            // until the runner closes it
    EXPECT_TRUE(rig.ads.manual_close(AdKind::interstitial));
    EXPECT_FALSE(rig.ads.is_showing());
}

TEST(Ads, ManualRewardOnlyWhileShownAndOnlyOnce) {
    // calls and answers run in parallel: answers[i] is what calls[i] must return.
    struct Case { const char* name; std::vector<std::string> calls; std::vector<bool> answers; Heard heard; };
    for (const Case& c : {Case{"reward then close", {"reward", "close"}, {true, true}, {"reward@2", "closed@2"}},
                          Case{"close only", {"close"}, {true}, {"closed@2"}},
                          Case{"close then reward", {"close", "reward"}, {true, false}, {"closed@2"}},
                          Case{"two rewards", {"reward", "reward", "close"}, {true, false, true},
                               {"reward@2", "closed@2"}}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.ads.manual = true;
        auto ad = rig.ads.create_rewarded("unit");
        ad->on_rewarded = [&](const engine::Reward&) { rig.hear("reward")(); };
        ad->on_closed = rig.hear("closed");
        ad->request();
        ASSERT_TRUE(rig.ads.manual_load(AdKind::rewarded));
        // Gets the load event out of the way on frame 1, so the calls below are heard on frame 2.
        // No on_loaded is set, and the step must accept that.
        rig.frames(1);
        ad->show();
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            const bool answer = c.calls[i] == "reward" ? rig.ads.manual_reward()
                                                       : rig.ads.manual_close(AdKind::rewarded);
            // In "close then reward" the reward is refused although the closed handler has not run
            // yet: the close call itself ends the chance.
            EXPECT_EQ(answer, c.answers[i]) << c.calls[i];
        }
        rig.frames(1);
        EXPECT_EQ(rig.heard, c.heard);
        EXPECT_EQ(rig.ads.counts().rewarded_shows, 1);
    }
}

TEST(Ads, InitializeCompletesAtTheNextAdvertStep) {
    Rig rig;
    bool done = false;
    rig.ads.initialize([&] { done = true; });
    EXPECT_FALSE(done);
    // The count moves with the call, while the callback waits for a step.
    EXPECT_EQ(rig.ads.counts().initialized, 1);
    rig.frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(rig.ad_trace(), Heard{R"("kind":"sdk","what":"initialized")"});
}

TEST(Ads, AdvertsOutlivingTheirProviderAreDetached) {
    double t = 0;
    // A null trace is accepted; this provider simply records nothing.
    auto provider = std::make_unique<AdProvider>(AdSimulation{}, [&] { return t; }, nullptr);
    auto ad = provider->create_rewarded("unit");
    ad->request();
    // One jump past the load delay is enough, as delivery compares clock times and does not count
    // frames.
    t = 2;
    provider->deliver_events();
    ASSERT_TRUE(ad->is_loaded());
    provider.reset();
    // A loaded advert loses its load with its provider, and the show and request that follow must
    // do nothing.
    EXPECT_FALSE(ad->is_loaded());
    ad->show();
    ad->request();
    ad.reset();                                   // must not reach the destroyed provider
}

}  // namespace
