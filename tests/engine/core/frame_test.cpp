// The frame loop's contract: lifecycle order, handles, timed sequences, deferred screen loads,
// the order of updates, sequences and agents within a frame, and the clock after a long frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/nav/nav.h"
#include "engine/scene/loader.h"
#include "support/engine_fixture.h"
#include "tests/engine/core/probe.h"

namespace {

using engine::Object;
using engine::Ref;
using test::journal;
using test::Probe;

// Checks the frame loop by what scripts see while it runs. Tests load small JSON screens, step
// them with frames(), and read the traces left behind: Probe writes "label.call" lines to a shared
// journal, Sequencer and OrderProbe note the frame they ran in, and Requester and Watcher pass a
// counter from one screen to the next. The journal is shared between tests, so it is emptied
// before each fixture test and again wherever set-up calls would blur the result. The clock,
// random and routine memory tests use their parts directly, without a screen.
class Frame : public test::EngineFixture {
protected:
    // GoogleTest builds a new fixture for each test, so this runs every time and the registration
    // has to bear being repeated. It must come before a load that names "Probe".
    Frame() {
        test::register_probe();
        journal().clear();
    }
    // The named object must carry a Probe, as the pointer is dereferenced unchecked.
    Probe& probe(const std::string& name) { return *object(name).get_component<Probe>(); }
    std::vector<std::string> calls_of(const std::string& label) {
        std::vector<std::string> out;
        // The dot belongs to the prefix: label "c" takes "c.start" but not "c1.start".
        for (auto& j : journal())
            if (j.rfind(label + ".", 0) == 0) out.push_back(j.substr(label.size() + 1));
        return out;
    }
};

// "b" is inactive from the start, to show a late awake, and "c1" sits under "c", to show what
// reaches a child.
constexpr const char* two_probes = R"({"objects": [
  {"name": "a", "components": [{"type": "Probe", "label": "a"}]},
  {"name": "b", "active": false, "components": [{"type": "Probe", "label": "b"}]},
  {"name": "c", "components": [{"type": "Probe", "label": "c"}], "children": [
    {"name": "c1", "components": [{"type": "Probe", "label": "c1"}]}]}
]})";

TEST_F(Frame, CreationRunsAwakeAndEnableInFileOrderAndStartWaitsForTheFirstFrame) {
    load(two_probes);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.awake", "a.on_enable", "c.awake", "c.on_enable", "c1.awake",
                                                   "c1.on_enable"}));
    journal().clear();
    // One frame yields both lists: every start runs before the first update, not start and update
    // object by object.
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.start", "c.start", "c1.start", "a.update", "c.update", "c1.update"}));
}

TEST_F(Frame, InactiveObjectAwakesWhenFirstActivatedAndStartsOnTheNextFrame) {
    load(two_probes);
    frames(1);
    journal().clear();
    object("b").set_active(true);
    EXPECT_EQ(calls_of("b"), (std::vector<std::string>{"awake", "on_enable"}));
    frames(1);
    EXPECT_EQ(calls_of("b"), (std::vector<std::string>{"awake", "on_enable", "start", "update"}));
    // Switched off and on with no frame between: both calls arrive at once, and awake is not
    // repeated.
    object("b").set_active(false);
    object("b").set_active(true);
    EXPECT_EQ(calls_of("b"), (std::vector<std::string>{"awake", "on_enable", "start", "update", "on_disable", "on_enable"}));
}

TEST_F(Frame, DisabledBehaviourGetsNoUpdateAndDeactivatingAParentReachesChildren) {
    load(two_probes);
    frames(1);
    probe("a").set_enabled(false);
    object("c").set_active(false);
    // Cleared after the two switches, because they journal on_disable themselves. From here
    // nothing active and enabled is left to update.
    journal().clear();
    frames(2);
    EXPECT_TRUE(journal().empty());
    // is_active also counts the parents, while active_self is the object's own switch, which
    // nobody touched.
    EXPECT_FALSE(object("c1").is_active());
    EXPECT_TRUE(object("c1").active_self());
}

TEST_F(Frame, HandleReadsEmptyOnceItsObjectIsDestroyedAtTheEndOfTheStep) {
    load(two_probes);
    Ref<Object> ref(&object("c"));
    // A handle to a component on the child: it must empty too, since destroying "c" takes "c1"
    // with it.
    Ref<Probe> child_probe(object("c1").get_component<Probe>());
    engine.scene()->destroy(object("c"));
    EXPECT_TRUE(ref) << "destroy only marks";
    // Called directly, without a frame, to separate the marking from the removal.
    engine.scene()->end_step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child_probe);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(engine.scene()->find("c1"), nullptr);
    // A new object reusing the slot is not reachable through the stale handle.
    Object& fresh = engine.scene()->create_object("fresh");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<Object>(&fresh));
}

TEST_F(Frame, HandlesOfAScreenReadEmptyAfterTheScreenChanges) {
    load(two_probes);
    Ref<Object> ref(&object("a"));
    load(R"({"objects": [{"name": "other"}]})");
    EXPECT_FALSE(ref);
}

// A script whose sequences record the frame and clock at which each step runs.
class Sequencer : public engine::Behaviour {
public:
    std::vector<std::pair<std::int64_t, double>> marks;
    // Leaves one mark at once and one after each wait, so a full run gives times + 1 marks and a
    // sequence cut short gives fewer.
    engine::Routine wait_then_mark(double s, int times = 1) {
        marks.emplace_back(engine::time().frame(), engine::time().now());
        for (int i = 0; i < times; ++i) {
            co_await engine::seconds(s);
            marks.emplace_back(engine::time().frame(), engine::time().now());
        }
    }
};

TEST_F(Frame, SequencesStartEagerlyAndResumeWhenTheirWaitHasEnded) {
    load(R"({"objects": [{"name": "s"}]})");
    // Added from code by its type, so Sequencer needs no name in the registry.
    auto& seq = object("s").add_component<Sequencer>();
    frames(1);
    seq.start_routine(seq.wait_then_mark(0.5));
    ASSERT_EQ(seq.marks.size(), 1u) << "the body runs to its first wait at once";
    // Half a second is 30 frames of 1/60 s: after 29 the wait still holds, and the 30th ends it.
    frames(29);
    EXPECT_EQ(seq.marks.size(), 1u);
    frames(1);
    ASSERT_EQ(seq.marks.size(), 2u);
    EXPECT_NEAR(seq.marks[1].second - seq.marks[0].second, 0.5, 1e-9);
}

TEST_F(Frame, ZeroWaitResumesOnALaterFrameNeverTheSame) {
    load(R"({"objects": [{"name": "s"}]})");
    auto& seq = object("s").add_component<Sequencer>();
    frames(1);
    seq.start_routine(seq.wait_then_mark(0.0, 3));
    frames(3);
    ASSERT_EQ(seq.marks.size(), 4u);
    // Three zero waits give marks in frames n, n+1, n+2 and n+3: no two in one frame, and no frame
    // skipped.
    for (std::size_t i = 1; i < seq.marks.size(); ++i) EXPECT_EQ(seq.marks[i].first, seq.marks[i - 1].first + 1);
}

TEST_F(Frame, SequencesEndWithDeactivationDestructionAndTheScreenButNotWithDisabling) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so all they act on comes
        // in as arguments.
        void (*act)(Frame&, Object&, Sequencer&);
        std::size_t marks_after;
    };
    // The count includes the mark made at the start: 2 means the sequence ran to its end, 1 that
    // it was cut at its wait. Reactivating the object does not bring it back.
    const Case cases[] = {
        {"disable the behaviour", [](Frame&, Object&, Sequencer& s) { s.set_enabled(false); }, 2},
        {"deactivate the object", [](Frame&, Object& o, Sequencer&) { o.set_active(false); }, 1},
        {"deactivate and reactivate", [](Frame&, Object& o, Sequencer&) { o.set_active(false); o.set_active(true); }, 1},
        {"deactivate the parent", [](Frame&, Object& o, Sequencer&) { o.parent()->set_active(false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh screen for each case, so no switch set by the one before carries over.
        load(R"({"objects": [{"name": "p", "children": [{"name": "s"}]}]})");
        Object& o = object("s");
        auto& seq = o.add_component<Sequencer>();
        frames(1);
        seq.start_routine(seq.wait_then_mark(0.1));
        c.act(*this, o, seq);
        // The wait of 0.1 s is 6 frames, so 10 leave room for a resume that should not happen.
        frames(10);
        EXPECT_EQ(seq.marks.size(), c.marks_after);
        // Empty in every case, whether the sequence finished or was dropped.
        EXPECT_EQ(engine.scene()->routines().size(), 0u);
    }
    // Destroying the object ends them at once, before its memory goes.
    load(R"({"objects": [{"name": "s"}]})");
    {
        // The block ends the reference's life along with the object's: after the frames below it
        // would dangle.
        auto& seq = object("s").add_component<Sequencer>();
        frames(1);
        seq.start_routine(seq.wait_then_mark(0.1));
        engine.scene()->destroy(object("s"));
        // Checked before a frame runs, so it is destroy itself that ends the sequence, although
        // the object stays until the end of the step.
        EXPECT_EQ(engine.scene()->routines().size(), 0u);
        frames(10);
    }
    // The screen's end ends its sequences: nothing of the old screen runs after the load.
    load(R"({"objects": [{"name": "s"}]})");
    auto& seq = object("s").add_component<Sequencer>();
    frames(1);
    seq.start_routine(seq.wait_then_mark(0.1));
    EXPECT_EQ(engine.scene()->routines().size(), 1u);
    load(R"({"objects": [{"name": "t"}]})");
    EXPECT_EQ(engine.scene()->routines().size(), 0u);
    // Runs past the end of the old wait; a sequence still alive would resume on a script that is
    // gone.
    frames(10);
}

// Records what the screen it lands on sees of a counter that the old screen changed after
// requesting the load.
struct Counter {
    // Static, because the count must outlive the change of screen that destroys the scripts.
    static inline int value = 0;
    // -1 means that no Watcher has awoken, which a real count of 0 could not tell.
    static inline int seen_at_awake = -1;
};

class Requester : public engine::Behaviour {
public:
    std::string next;
    // Lets the screen's JSON set the name through the key "next"; left empty, the script requests
    // nothing.
    static void fields(engine::Fields<Requester>& f) { f.field("next", &Requester::next); }
    void update() override {
        if (next.empty()) return;
        // This name leads to a file that does not exist, so taking the first request instead of
        // the last would show in the test.
        engine::load_screen("first-choice");
        engine::load_screen(next);
        Counter::value += 1;         // after the request: still runs, and the next screen sees it
    }
};

class Watcher : public engine::Behaviour {
public:
    void awake() override { Counter::seen_at_awake = Counter::value; }
};

TEST_F(Frame, ScreenRequestTakesEffectAfterTheFrameAndTheLastRequestWins) {
    // With --gtest_repeat the body runs again in one process; the flag keeps these names from
    // being added twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::registry().add<Requester>("Requester");
        engine::registry().add<Watcher>("Watcher");
        engine::registry().add_screen("first-choice", "does-not-exist.json");
    }
    std::string dir = ::testing::TempDir();
    std::string file = dir + "/nh_watcher_screen.json";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fputs(R"({"objects": [{"name": "w", "components": [{"type": "Watcher"}]}]})", f);
        std::fclose(f);
    }
    engine::registry().add_screen(file, file);   // an absolute path works as the screen's file
    Counter::value = 0;
    // The raw string is split to put the path in as the value of "next". It must equal the name
    // registered above, or the request finds no screen.
    load(R"({"objects": [{"name": "r", "components": [{"type": "Requester", "next": ")" + file + R"("}]}]})");
    frames(1);
    EXPECT_EQ(engine.screen(), file);
    // The counter was reset to 0, and 1 is reached only after both requests. A load done inside
    // the request would have shown 0.
    EXPECT_EQ(Counter::seen_at_awake, 1);
    EXPECT_TRUE(engine.fatal_error().empty()) << engine.fatal_error();
}

// Writes, at its update and when its sequence resumes, the frame and where the agent "walker"
// stands at that moment.
class OrderProbe : public engine::Behaviour {
public:
    // Begun in the first frame, so the wait ends well within the 60 frames the test runs.
    void start() override { start_routine(wait_then_note()); }
    void update() override { note("update"); }

    std::vector<std::string> notes;

private:
    engine::Routine wait_then_note() {
        co_await engine::seconds(0.5);
        note("resume");
    }
    void note(const char* what) {
        const engine::Vec3 p = object().scene().find("walker")->position();
        // Three fields split by spaces, in the form "12 update -14.500000"; the test cuts them
        // apart at the first and last space.
        notes.push_back(std::to_string(engine::time().frame()) + " " + what + " " + std::to_string(p.x));
    }
};

// Within a frame: every update, then the sequences whose wait has ended, then the agents' move.
// A sequence resuming in a frame sees what that frame's updates did, and the agents where the
// updates saw them; the move comes after both.
TEST_F(Frame, UpdatesThenSequencesThenAgentsWithinAFrame) {
    // The comma expression registers the type once, when the static is first initialised, and
    // yields true.
    static const bool registered = (engine::registry().add<OrderProbe>("OrderProbe"), true);
    (void)registered;
    // The slab is 0.5 high and centred at -0.25, so its top is at y = 0 and a walker with base
    // offset 1 stands at y = 1. The 30 m to the goal take 10 s at speed 3, so it is still walking
    // throughout the 60 frames.
    load(R"({"objects": [
      {"name": "floor", "position": [0, -0.25, 0],
       "components": [{"type": "BoxCollider", "size": [40, 0.5, 10], "walkable": true}]},
      {"name": "walker", "position": [-15, 1, 0], "components": [{"type": "NavAgent", "base_offset": 1, "speed": 3}]},
      {"name": "probe", "components": [{"type": "OrderProbe"}]}
    ]})");
    // Fatal, because a walker that stands still could not show when the move happens.
    ASSERT_TRUE(object("walker").get_component<engine::NavAgent>()->set_destination({15, 0, 0}));
    frames(60);
    const auto& notes = object("probe").get_component<OrderProbe>()->notes;
    auto resumed = std::find_if(notes.begin(), notes.end(),
                                [](const std::string& n) { return n.find(" resume ") != std::string::npos; });
    ASSERT_NE(resumed, notes.end());
    ASSERT_NE(resumed, notes.begin());
    const std::string frame = resumed->substr(0, resumed->find(' '));
    // Keeps the leading space, so that it can be joined straight after " update" below.
    const std::string at = resumed->substr(resumed->rfind(' '));
    EXPECT_EQ(*(resumed - 1), frame + " update" + at)
        << "the update of the same frame came first and saw the agent where the sequence saw it";
    ASSERT_NE(resumed + 1, notes.end());
    const std::string& next = *(resumed + 1);
    // The note after the resume belongs to the next frame, so no update followed the sequence
    // within its own frame.
    EXPECT_EQ(next.substr(0, next.find(' ')), std::to_string(std::stoi(frame) + 1));
    EXPECT_NE(next.substr(next.rfind(' ')), at) << "the agent moved after the sequence, before the next frame's update";
}

// After one long frame (a hitch, an app switch) physics takes its few steps and drops the lag
// it cannot catch up: the normal frames after it keep their normal pace, not a fast motion.
TEST(Clock, ALongFrameDropsTheLagItCannotCatchUp) {
    engine::Time t;
    t.begin_frame(2.0);
    // At 50 steps a second, the pace counted at the end of this test, 2 s would ask for 100 steps;
    // the cap allows fewer.
    EXPECT_EQ(t.take_fixed_steps(), t.max_fixed_steps);
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        t.begin_frame(1.0 / 60.0);
        const int now = t.take_fixed_steps();
        // A frame of 1/60 s is shorter than a step of 1/50 s, so at most one falls due. Two in a
        // frame would be old lag being worked off.
        EXPECT_LE(now, 1) << "frame " << i;
        steps += now;
    }
    EXPECT_EQ(steps, 50) << "a second of frames, a second of physics";
}

TEST_F(Frame, UnknownScreenIsRefusedWithTheKnownNames) {
    load(R"({"objects": []})");
    EXPECT_FALSE(engine.request_screen("options"));
    ASSERT_FALSE(engine.log.lines().empty());
    // rfind from position 0 that returns 0 means the line starts with this text; the list of names
    // after it is left open.
    EXPECT_EQ(engine.log.lines().back().rfind("scene: no screen named \"options\"; known screens: ", 0), 0u);
    std::string error;
    // The immediate way in refuses as well, but reports through the string it is given.
    EXPECT_FALSE(engine.open_screen_now("options", &error));
    EXPECT_NE(error.find("known screens"), std::string::npos);
}

TEST(Random, DrawsStayInTheirRangesAndReachTheirEnds) {
    // A fixed seed, so each run of the test sees the same draws.
    engine::Random r(7);
    bool saw_min = false, saw_last = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range_int(1, 3);
        // The upper end is excluded for integers: 1 to 3 gives 1 or 2. The float draws below may
        // touch both ends.
        ASSERT_TRUE(v == 1 || v == 2);
        saw_min |= v == 1;
        saw_last |= v == 2;
        float f = r.range_float(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
        float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_TRUE(saw_min && saw_last);
    // An empty range gives back its lower end.
    EXPECT_EQ(r.range_int(4, 4), 4);
    engine::Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range_int(0, 1000), b.range_int(0, 1000));
}

// Sequence frames come from blocks carved per size: each frame handed out is its own aligned
// room, and frames given back are handed out again before any new memory is taken.
TEST(RoutineFrames, FramesAreSeparateAlignedAndReusedOnceReleased) {
    constexpr std::size_t size = 100;              // rounds up to 128-byte rooms
    constexpr int count = 70;                       // more than one block of them
    std::vector<char*> first;
    for (int i = 0; i < count; ++i) {
        auto* f = static_cast<char*>(engine::detail::allocate_routine_frame(size));
        // A coroutine frame may hold any type of ordinary alignment, so each room must suit the
        // strictest.
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(f) % alignof(std::max_align_t), 0u);
        // Each frame is filled with its own number; all 70 fit in a char, so no two share a
        // pattern.
        std::fill(f, f + size, static_cast<char>(i));
        first.push_back(f);
    }
    // Read back only once all are written, so that a later frame spilling into an earlier one is
    // caught.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(std::all_of(first[i], first[i] + size, [&](char c) { return c == static_cast<char>(i); }))
            << "frame " << i << " was overwritten by another";
    std::vector<char*> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    // Neighbours in address order lie at least one size apart, so none overlap. Sorted first,
    // since frames need not come in rising order.
    for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], std::ptrdiff_t(size));

    // Given back with the size they were asked for, since rooms are kept per size.
    for (char* f : first) engine::detail::release_routine_frame(f, size);
    std::vector<char*> again;
    for (int i = 0; i < count; ++i) again.push_back(static_cast<char*>(engine::detail::allocate_routine_frame(size)));
    std::sort(again.begin(), again.end());
    // Compared in sorted form: the order of handing out is free, but it must be the same 70 rooms,
    // none of them new.
    EXPECT_EQ(again, sorted);
    for (char* f : again) engine::detail::release_routine_frame(f, size);
}

TEST(Clock, FixedStepsKeepPaceWithSixtyHertzFrames) {
    engine::Time t;
    int steps = 0;
    for (int i = 0; i < 600; ++i) {
        t.begin_frame(1.0 / 60.0);
        steps += t.take_fixed_steps();
    }
    // 600 frames make 10 s, and 50 steps a second make 500: five steps for every six frames.
    EXPECT_EQ(steps, 500);
    // A tolerance, because 1/60 has no exact binary form and the sum of 600 of them may be
    // slightly off.
    EXPECT_NEAR(t.now(), 10.0, 1e-9);
    EXPECT_EQ(t.frame(), 600);
}

}  // namespace
