// The chain of screens around the nights, loaded from the shipped scene files and driven as a
// player would: taps on buttons and sliders, the back key, the advert provider answering by
// hand, and whole frames of 1/60 s.
//
// Sections: content and registration; splash and intro; menu; tutorial; difficulty screen;
// settings screen; day screen; victory; countdown; the road into a night.

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "game/screens/game_settings.h"
#include "game/screens/hardscene.h"
#include "game/screens/screen_names.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"
#include "tests/support/temp_file.h"

namespace {

using engine::AdKind;
using engine::PointerEvent;
namespace shared = game::shared;

// Length of one frame in seconds, used by expect_at to widen its window. run_until turns seconds
// into frames with its own 60.0, so the two have to describe the same frame rate.
constexpr double frame_time = 1.0 / 60.0;

// GoogleTest builds a fresh fixture for each test, but the turns of a loop inside one test share
// the same engine. Store, advert counters, held keys and shared state therefore carry over from
// turn to turn, which is why looping tests clear the store, compare counter differences and
// release keys themselves.
class Screens : public test::EngineFixture {
protected:
    // The shared variables and the game settings live outside the fixture and would keep what the
    // previous test wrote, so both go back to their initial state before a test body runs.
    Screens() {
        shared::reset_shared_state();
        game::set_game_settings({});
    }

    // Runs no frame, so a test can still change the scene as loaded (a toggle's state, the mask's
    // visibility) before the scripts start. A failed ASSERT_TRUE leaves this helper alone: the
    // calling test carries on after it.
    void open(const char* screen) {
        std::string error;
        ASSERT_TRUE(engine.open_screen_now(screen, &error)) << error;
    }
    // Opens a screen and runs its first frame (its scripts' start); returns that frame's clock.
    double open_and_start(const char* screen) {
        open(screen);
        frames(1);
        // The clock after the first frame is the zero point from which the tests measure the
        // scripts' waits.
        return engine.time.now();
    }

    // A tap at the centre of the object, which must be the widget a tap there reaches; the
    // frame that delivers it runs too.
    void press(const std::string& name) {
        engine::Object& o = object(name);
        const engine::Vec2 at = engine::screen_rect(o).center();
        // The hit test comes before the frame, because the tap may open another screen and the
        // object would then no longer belong to the current scene. A miss is reported but the tap
        // is still sent.
        EXPECT_EQ(engine.ui.hit_widget(*engine.scene(), at), &o) << name << " cannot be tapped";
        // Down and up are queued together, so a single frame delivers the complete tap. Whatever
        // the handler does in that frame has happened when press returns; a change that waits for
        // the next frame has not.
        engine.input.push_pointer({PointerEvent::Kind::down, 0, at});
        engine.input.push_pointer({PointerEvent::Kind::up, 0, at});
        frames(1);
    }
    // A tap on a slider at `fraction` of its width; returns the value it now holds.
    float slide(const std::string& name, float fraction) {
        const engine::Rect r = engine::screen_rect(object(name));
        // The fraction is a place along the width, not the value: in the difficulty test a tap at
        // 0.5 of the sensitivity slider gives 0.525, while 0.25 of the volume slider gives 0.25.
        // Tests therefore compare stored values with what slide returns.
        const engine::Vec2 at{r.x + fraction * r.width, r.y + r.height * 0.5f};
        engine.input.push_pointer({PointerEvent::Kind::down, 0, at});
        engine.input.push_pointer({PointerEvent::Kind::up, 0, at});
        frames(1);
        return slider(name).value();
    }
    // The key stays down until a test pushes the same key with false, also across a change of
    // screen.
    void hold_key(const char* key) { engine.input.push_key(key, true); }

    // Runs frames until `done` holds, at most `max_seconds`; the clock then, or nothing.
    std::optional<double> run_until(const std::function<bool()>& done, double max_seconds) {
        // The condition is tested after a frame and never before the first one, so even a
        // condition that already holds costs one frame. A limit of 6 s means at most 360 frames.
        for (int i = 0; i < static_cast<int>(max_seconds * 60.0); ++i) {
            frames(1);
            if (done()) return engine.time.now();
        }
        // Running out of time is reported as an empty value, so callers assert on the result
        // before they read the clock from it.
        return std::nullopt;
    }
    // The returned clock belongs to the first frame after which the named screen is the current
    // one.
    std::optional<double> run_until_screen(const char* screen, double max_seconds) {
        return run_until([&] { return engine.screen() == screen; }, max_seconds);
    }

    // The named object has to carry the component asked for, since these accessors dereference it
    // directly. Where its presence is itself in question, a test calls get_component and asserts
    // on the pointer.
    std::string text(const std::string& name) { return object(name).get_component<engine::Text>()->text; }
    bool shown(const std::string& name) { return object(name).is_active(); }
    engine::Slider& slider(const std::string& name) { return *object(name).get_component<engine::Slider>(); }
    engine::Toggle& toggle(const std::string& name) { return *object(name).get_component<engine::Toggle>(); }
    const engine::AdCounts& ads() const { return engine.ads.counts(); }

    // The day screen opened with the counter at `day`, past its first frame.
    double open_day(float day) {
        // The counter is written before the screen opens, because what the day screen shows and
        // offers depends on the value it finds at its start.
        shared::ontrigger.mitmespaev = day;
        return open_and_start("surnud");
    }
};

// A wait that resumes in the first frame whose clock has reached its end: `t` lies in
// [expected, expected + frames of 1/60 s).
void expect_at(double t, double expected, int frames = 1) {
    // With expected 5.0 and one frame, t may lie from 5.0 up to about 5.0167; with two frames up
    // to about 5.0333. The 1e-6 on both sides absorbs the rounding of a clock summed from frames
    // of 1/60 s.
    EXPECT_GE(t, expected - 1e-6);
    EXPECT_LT(t, expected + frames * frame_time + 1e-6);
}

// --- Content and registration -------------------------------------------------------------

const std::set<std::string> script_types = {"surnudstseen", "hardscene", "keyboard",    "tovu",   "Animation",
                                            "avastseen",    "opsetus",   "voidustseen", "adscene"};

// Walks the components of each loaded scene and compares a script's references with its field
// names. A renamed object or a field wired to the wrong object fails here with the type and field
// in the message.
TEST_F(Screens, EveryScreenLoadsWiredAndNamedAfterItsFields) {
    for (const char* screen : game::screen::all) {
        SCOPED_TRACE(screen);
        // The scene is examined before a frame has run, so the references are those of the scene
        // file and not something a script assigned at its start.
        open(screen);
        int scripts = 0;
        for (const auto& o : engine.scene()->objects()) {
            for (const auto& c : o->components()) {
                const engine::ComponentType* type = c->type();
                // Components without a type, and types outside the set above, are passed over. A
                // new script type on these screens has to be added to the set, or its wiring goes
                // unchecked and it is missing from the count below.
                if (!type || !script_types.count(type->name)) continue;
                ++scripts;
                for (const engine::FieldInfo& f : type->fields) {
                    // A field counts as an object reference when the description of its expected
                    // value mentions a path; numbers, flags and the like are skipped. Such a field
                    // reads back as a string, which the std::get below relies on.
                    if (f.expected.find("path") == std::string::npos) continue;  // not a reference
                    auto value = f.read(*c);
                    ASSERT_TRUE(value);
                    // An object that a script's field refers to is named after the field.
                    EXPECT_EQ(std::get<std::string>(*value), f.name) << type->name << "." << f.name;
                }
            }
            if (auto* b = o->get_component<engine::Button>()) {
                ASSERT_NE(b->label(), nullptr) << o->name() << " has no label";
                EXPECT_FALSE(b->label()->text.empty()) << o->name();
            }
        }
        // The screen mang carries none of the listed scripts, and the other screens carry exactly
        // one. A second copy of a script, or a scene that lost its own, changes the count.
        EXPECT_EQ(scripts, std::string(screen) == "mang" ? 0 : 1);
        // Two frames take the scripts through their start and one further frame, so that an error
        // raised in either shows up in fatal_error.
        frames(2);
        EXPECT_TRUE(engine.fatal_error().empty()) << engine.fatal_error();
    }
}

// The first frame runs before the layout is examined, since scripts show and hide controls at
// their start. Controls left inactive after it are not examined.
TEST_F(Screens, EveryControlShownAtStartLiesOnTheCanvasAndCanBeTapped) {
    for (const char* screen : game::screen::all) {
        SCOPED_TRACE(screen);
        open_and_start(screen);
        std::vector<const engine::Object*> controls;
        for (const auto& o : engine.scene()->objects()) {
            if (!o->is_active()) continue;
            if (!o->get_component<engine::Button>() && !o->get_component<engine::Slider>() &&
                !o->get_component<engine::Toggle>())
                continue;
            const engine::Rect r = engine::screen_rect(*o);
            // Edges may touch the border: a control that ends exactly at the reference width still
            // passes.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= engine::reference_resolution.x &&
                        r.y + r.height <= engine::reference_resolution.y)
                << o->name() << " leaves the canvas";
            // The hit test at the centre has to return the control itself, so an image or another
            // widget lying over it and taking the tap is found here.
            EXPECT_EQ(engine.ui.hit_widget(*engine.scene(), r.center()), o.get()) << o->name() << " is covered";
            controls.push_back(o.get());
        }
        // Starting j at i + 1 compares each pair once and never a control with itself.
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const engine::Rect a = engine::screen_rect(*controls[i]), b = engine::screen_rect(*controls[j]);
                // Strict comparisons let neighbours share an edge: a control from x 0 to 100
                // beside one that starts at 100 gives 100 < 100, which is false, so there is no
                // overlap.
                const bool overlap =
                    a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
                EXPECT_FALSE(overlap) << controls[i]->name() << " overlaps " << controls[j]->name();
            }
    }
}

TEST_F(Screens, MaskOverlaysLetTapsThroughToTheButtons) {
    for (const char* screen : {"avascene", "mang"}) {
        SCOPED_TRACE(screen);
        open(screen);
        auto* image = object("mask").get_component<engine::Image>();
        ASSERT_NE(image, nullptr);
        // The mask is as wide as the canvas, so if it were a raycast target it would take the taps
        // meant for the buttons beneath it.
        EXPECT_FALSE(image->raycast_target);
        EXPECT_EQ(engine::screen_rect(object("mask")).width, engine::reference_resolution.x);
    }
    // With a stored 1 the menu shows its mask, so the press below really goes through a visible
    // overlay and not past a hidden one.
    engine.prefs.set_int("ismaskon", 1);
    open_and_start("avascene");
    ASSERT_TRUE(shown("mask"));
    press("mangu");
    EXPECT_EQ(engine.screen(), "opetustseen");
}

TEST_F(Screens, RegistrationIsIdempotentAndNamesEverySharedVariable) {
    engine::ComponentRegistry& r = engine::registry();
    // The counts before and after a further register_all have to agree, which also means that the
    // registry was already filled when the test began.
    const auto types = r.names().size(), screens = r.screens().size(), variables = r.variables().size();
    game::register_all(r);
    EXPECT_EQ(r.names().size(), types);
    EXPECT_EQ(r.screens().size(), screens);
    EXPECT_EQ(r.variables().size(), variables);
    for (const char* screen : game::screen::all) EXPECT_NE(r.find_screen(screen), nullptr) << screen;

    struct Case {
        const char* name;
        engine::ToolValue initial;
    };
    // The table has to list the whole set of shared variables: the size check below fails as soon
    // as one is registered without a row here. Flags appear as numbers, so an initial true is
    // written 1.0.
    const std::vector<Case> cases = {
        {"ontrigger.kaspulkees", 1.0},
        {"ontrigger.onkaes", 0.0},
        {"ontrigger.misasi", 0.0},
        {"ontrigger.kasvoodiall", 0.0},
        {"ontrigger.mitmespaev", 1.0},
        {"ontrigger.canmove", 1.0},
        {"ontrigger.koodpeal", std::string()},
        {"ontrigger.lukkonpeal", 1.0},
        {"ontrigger.peidab", 0.0},
        {"ontrigger.kassureb", 0.0},
        {"ontrigger.nuudlopeta", 0.0},
        {"hardscene.midavajutab", 0.0},
        {"hardscene.sensitivitys", 0.0},
        {"PlayerMoveController.speedMovements", 2.5},
        {"enemychase.kuhulahed", 0.0},
        {"laser.kaslaser1tootab", 1.0},
        {"laser.mitusekunditaeglane", 0.0},
        {"laser.algabuuesti", 0.0},
        {"laser2.kaslaser1tootab", 1.0},
        {"laser2.kaskorbeb", 0.0},
        {"laser2.mitusekunditaeglane", 0.0},
        {"laser2.nullid", 0.0},
    };
    EXPECT_EQ(r.variables().size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::SharedVariable* v = r.find_variable(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->read(), c.initial);
        // The written value has to differ from the initial one, or the reset would prove nothing:
        // 1.0 becomes 0.0, and anything else, such as 0.0 or 2.5, becomes 1.0. The text variable
        // is only read.
        if (const double* initial = std::get_if<double>(&c.initial)) {
            // Written through the registry, read back, and put back by the reset.
            ASSERT_TRUE(v->write(*initial == 1.0 ? 0.0 : 1.0));
            EXPECT_NE(v->read(), c.initial);
            shared::reset_shared_state();
            EXPECT_EQ(v->read(), c.initial);
        }
    }
}

// --- Splash and intro ---------------------------------------------------------------------

TEST_F(Screens, SplashAndIntroPlayTheirSoundAt1_5sThenOpenTheMenu) {
    // The sound is due 1.5 s after the first frame on both screens; leave_at is the time of the
    // change to the menu, counted from that same frame.
    struct Case {
        const char* screen;
        const char* mover;
        const char* sound;
        double leave_at;
    };
    for (const Case& c : {Case{"studio", "tovus", "tovsi", 2.0}, Case{"intro", "hsLogo", "audioSource", 2.8}}) {
        SCOPED_TRACE(c.screen);
        // The advert counters run on through the loop, so what a screen adds is measured as a
        // difference: one initialization by the intro, none by the studio screen.
        const int initialized = ads().initialized;
        const double start = open_and_start(c.screen);
        EXPECT_EQ(ads().initialized - initialized, std::string(c.screen) == "intro" ? 1 : 0);
        // One frame has passed, so the object has moved one step: 500 units per second for 1/60 s
        // along negative z, about -8.33.
        EXPECT_FLOAT_EQ(object(c.mover).position().z, -500.0f / 60.0f);
        EXPECT_FLOAT_EQ(object(c.mover).position().x, 0.0f);

        auto played = run_until(
            [&] {
                // Looks the object up anew after each frame and accepts that it is absent, because
                // the scene may change while the test waits. A missed sound then ends in the time
                // limit and not in a null pointer.
                const engine::Object* o = engine.scene()->find(c.sound);
                return o && o->get_component<engine::AudioSource>()->is_playing();
            },
            3);
        ASSERT_TRUE(played);
        expect_at(*played - start, 1.5);
        EXPECT_EQ(engine.screen(), c.screen);
        auto left = run_until_screen("avascene", 3);
        ASSERT_TRUE(left);
        // Two frames of slack are allowed here, so the studio screen may leave from 2.0 to about
        // 2.033 s after its first frame.
        expect_at(*left - start, c.leave_at, 2);
    }
}

// --- Menu ---------------------------------------------------------------------------------

TEST_F(Screens, MenuResetsTheDifficultyOnceAndHoldsTheDayCounterAtOne) {
    shared::hardscene.midavajutab = 3;
    shared::ontrigger.mitmespaev = 5;
    open_and_start("avascene");
    EXPECT_EQ(shared::hardscene.midavajutab, 0);
    EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
    EXPECT_EQ(text("mangu_label"), "PLAY");

    // Both values are written again after the start. The next frame leaves the difficulty at 2 but
    // puts the counter back to 1, which separates what the menu does once from what it does in
    // every frame.
    shared::hardscene.midavajutab = 2;
    shared::ontrigger.mitmespaev = 4;
    frames(1);
    EXPECT_EQ(shared::hardscene.midavajutab, 2);
    EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
}

TEST_F(Screens, StoredVolumeReachesTheListenerOnScreensThatApplyIt) {
    struct Case {
        const char* screen;
        bool applies;
    };
    for (const Case& c : {Case{"avascene", true}, Case{"opetustseen", true}, Case{"surnud", true},
                          Case{"voitnud", true}, Case{"studio", false}, Case{"intro", false},
                          Case{"difficultyscene", false}, Case{"settings", false}, Case{"countdown", false}}) {
        SCOPED_TRACE(c.screen);
        struct Stored {
            std::optional<float> value;
            float heard;  // a stored value is read within the slider's range, 0 to 1
        };
        // Covers a plain value, a missing one that falls back to full volume, and two out of
        // range: 40 is heard as 1 and -2 as 0.
        for (const Stored& stored : {Stored{0.3f, 0.3f}, Stored{std::nullopt, 1.0f}, Stored{40.0f, 1.0f},
                                     Stored{-2.0f, 0.0f}}) {
            engine.prefs.clear();
            if (stored.value) engine.prefs.set_float("volume", *stored.value);
            // The marker 0.9 equals none of the expected volumes, so a screen that leaves the
            // listener alone can be told from one that applied the store.
            engine.listener.volume = 0.9f;
            open_and_start(c.screen);
            EXPECT_FLOAT_EQ(engine.listener.volume, c.applies ? stored.heard : 0.9f);
        }
    }
}

// Stored floats are read within the range of the sliders that set them: each slider spans
// exactly its key's range.
TEST_F(Screens, EverySliderOfAStoredFloatSpansItsKeysRange) {
    struct Case {
        const char* screen;
        const char* slider;
        game::key::FloatKey key;
    };
    for (const Case& c : {Case{"difficultyscene", "sensitivity", game::key::sensitivity},
                          Case{"difficultyscene", "volume", game::key::volume},
                          Case{"settings", "sensitivity", game::key::sensitivity},
                          Case{"settings", "volume", game::key::volume}}) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.slider);
        // No frame is run: the ranges compared are those written in the scene file. If a key's
        // range and its slider drift apart, a value set on the slider could be clamped to
        // something else when it is read back.
        open(c.screen);
        const engine::Slider* slider = object(c.slider).get_component<engine::Slider>();
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->min_value, c.key.min);
        EXPECT_FLOAT_EQ(slider->max_value, c.key.max);
    }
}

TEST_F(Screens, MenuMaskFollowsTheStoredSettingAndOtherValuesLeaveItAsBuilt) {
    struct Case {
        std::optional<int> ismaskon;
        bool built_shown;
        bool shown;
    };
    // A stored 1 shows the mask, a stored 0 or no value hides it, and 2 or -1 leave it as it was.
    // Most rows that expect a change start from the opposite state, so a script that did nothing
    // would fail them.
    for (const Case& c : {Case{std::nullopt, true, false}, Case{0, true, false}, Case{1, false, true},
                          Case{1, true, true}, Case{2, true, true}, Case{2, false, false}, Case{-1, false, false}}) {
        SCOPED_TRACE(testing::Message() << "ismaskon " << c.ismaskon.value_or(-99) << ", built " << c.built_shown);
        engine.prefs.clear();
        if (c.ismaskon) engine.prefs.set_int("ismaskon", *c.ismaskon);
        open("avascene");
        // Set between loading and the first frame, so that the script's start finds the mask in
        // this state.
        object("mask").set_active(c.built_shown);
        frames(1);
        EXPECT_EQ(shown("mask"), c.shown);
    }
}

TEST_F(Screens, PlayLeadsToTheTutorialOnlyWhileItsLabelReadsPLAY) {
    struct Case {
        const char* label;
        const char* screen;
    };
    // The comparison is exact: a change of case, a trailing blank or an empty label each keep the
    // player on the menu.
    for (const Case& c : {Case{"PLAY", "opetustseen"}, Case{"play", "avascene"}, Case{"PLAY ", "avascene"},
                          Case{"", "avascene"}, Case{"LOADING", "avascene"}}) {
        SCOPED_TRACE(c.label);
        open_and_start("avascene");
        // The label is changed after the menu's first frame, so the press meets this text and not
        // one set up at the start.
        object("mangu_label").get_component<engine::Text>()->text = c.label;
        press("mangu");
        EXPECT_EQ(engine.screen(), c.screen);
    }
}

TEST_F(Screens, MenuLinksOpenTheConfiguredPagesAndSettingsOpensItsScreen) {
    // The links are set before the menu opens. The next test's constructor puts the defaults back,
    // so nothing needs restoring here.
    game::GameSettings s;
    s.link_photos = "https://example.org/test/photos";
    s.link_videos = "https://example.org/test/videos";
    game::set_game_settings(s);
    open_and_start("avascene");
    press("insta");
    EXPECT_EQ(engine.links.opened(), 1);
    EXPECT_EQ(engine.links.last(), s.link_photos);
    press("youtube");
    EXPECT_EQ(engine.links.opened(), 2);
    EXPECT_EQ(engine.links.last(), s.link_videos);
    // Opening a link leaves the menu in place, which the press on seaded below depends on.
    EXPECT_EQ(engine.screen(), "avascene");
    press("seaded");
    EXPECT_EQ(engine.screen(), "settings");
}

// --- Tutorial -----------------------------------------------------------------------------

TEST_F(Screens, TutorialButtonLogsAndOpensTheDifficultyChoiceWithTheCounterAtOne) {
    open_and_start("opetustseen");
    // Moved away from 1 after the screen's start, so that the 1 expected below has to come from
    // the press. The extra frame at the end then takes the difficulty screen through its start,
    // which must leave the counter alone.
    shared::ontrigger.mitmespaev = 4;
    press("lahedmangu");
    EXPECT_TRUE(engine.log.contains("Open difficulty"));
    EXPECT_EQ(engine.screen(), "difficultyscene");
    EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
    frames(1);
    EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
}

TEST_F(Screens, TutorialBackKeyReturnsToTheMenuOnAndroidOnly) {
    struct Case {
        engine::Platform platform;
        const char* screen;
    };
    for (const Case& c :
         {Case{engine::Platform::android, "avascene"}, Case{engine::Platform::linux_desktop, "opetustseen"}}) {
        SCOPED_TRACE(c.screen);
        // The same key press is tried on both platforms; on the desktop the tutorial has to stay
        // open.
        engine.input.platform = c.platform;
        open_and_start("opetustseen");
        hold_key("escape");
        frames(3);
        EXPECT_EQ(engine.screen(), c.screen);
        // Released and seen by a frame, so the next turn of the loop begins with the key up.
        engine.input.push_key("escape", false);
        frames(1);
    }
}

// --- Difficulty screen --------------------------------------------------------------------

TEST_F(Screens, DifficultyControlsStartFromTheStoreAndStoreNothingDoingSo) {
    // built_on is the toggle's state before the script starts; toggle_on and the slider values are
    // what the first frame has to turn the controls into.
    struct Case {
        std::optional<int> ismaskon;
        std::optional<float> sensitivity, volume;
        bool built_on;
        bool toggle_on;
        float slider_sensitivity, slider_volume;
    };
    // A missing or 0 ismaskon switches the toggle off and 1 switches it on, whatever was built; 2
    // keeps the built state, hence its two rows. A missing sensitivity reads as 0.175 and a
    // missing volume as 1.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, false, false, 0.175f, 1.0f},
        {std::nullopt, std::nullopt, std::nullopt, true, false, 0.175f, 1.0f},
        {1, 0.5f, 0.25f, false, true, 0.5f, 0.25f},
        {0, std::nullopt, 0.0f, true, false, 0.175f, 0.0f},
        {2, std::nullopt, std::nullopt, true, true, 0.175f, 1.0f},
        {2, std::nullopt, std::nullopt, false, false, 0.175f, 1.0f},
        {std::nullopt, 2.0f, std::nullopt, false, false, 1.0f, 1.0f},  // beyond the slider's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ismaskon " << c.ismaskon.value_or(-99) << ", built " << c.built_on
                                        << ", sensitivity " << c.sensitivity.value_or(-1));
        engine.prefs.clear();
        if (c.ismaskon) engine.prefs.set_int("ismaskon", *c.ismaskon);
        if (c.sensitivity) engine.prefs.set_float("sensitivity", *c.sensitivity);
        if (c.volume) engine.prefs.set_float("volume", *c.volume);
        // Taken before the toggle is touched and compared after the first frame: filling controls
        // from the store fires no write, so a player who only visits the screen leaves no new keys
        // behind.
        const auto stored_before = engine.prefs.values();
        open("difficultyscene");
        toggle("masktoggle").set_is_on(c.built_on);
        frames(1);
        EXPECT_EQ(toggle("masktoggle").is_on(), c.toggle_on);
        EXPECT_FLOAT_EQ(slider("sensitivity").value(), c.slider_sensitivity);
        EXPECT_FLOAT_EQ(slider("volume").value(), c.slider_volume);
        EXPECT_FLOAT_EQ(shared::hardscene.sensitivitys, c.slider_sensitivity);
        EXPECT_EQ(engine.prefs.values(), stored_before);
    }
}

TEST_F(Screens, DifficultyButtonsSetTheDifficultyAndStoreBySlider) {
    struct Case {
        const char* button;
        int difficulty;
        bool stores_volume;
    };
    for (const Case& c : {Case{"easy", 1, true}, Case{"medium", 2, false}, Case{"hard", 3, false}}) {
        SCOPED_TRACE(c.button);
        // Store, difficulty and counter are put back for each button, otherwise the volume stored
        // by easy would still be there when medium and hard are checked.
        engine.prefs.clear();
        shared::hardscene.midavajutab = 0;
        shared::ontrigger.mitmespaev = 1;
        open_and_start("difficultyscene");
        const float volume = slide("volume", 0.25f);
        const float sensitivity = slide("sensitivity", 0.5f);
        ASSERT_NEAR(volume, 0.25f, 1e-4);
        // Half the width gives 0.525 because the slider does not begin at 0; the checks below use
        // the value it holds, not the fraction tapped.
        ASSERT_NEAR(sensitivity, 0.525f, 1e-4);
        press(c.button);
        EXPECT_EQ(engine.screen(), "surnud");
        EXPECT_EQ(shared::hardscene.midavajutab, c.difficulty);
        EXPECT_FLOAT_EQ(shared::hardscene.sensitivitys, sensitivity);
        EXPECT_FLOAT_EQ(engine.prefs.get_float("sensitivity", -1), sensitivity);
        // All three buttons store the sensitivity, but the volume key appears only after easy.
        // With medium or hard the slider's new volume is not kept.
        EXPECT_EQ(engine.prefs.has("volume"), c.stores_volume);
        if (c.stores_volume) {
            EXPECT_FLOAT_EQ(engine.prefs.get_float("volume", -1), volume);
        }
        EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
    }
}

TEST_F(Screens, OnlyEasyFlushesTheStoreItself) {
    const std::string path = test::temp_file("screens_test_prefs.json");
    struct Case {
        // A pointer to the click handler, so that the test can call it on the script directly and
        // count flushes with no frame in between.
        void (game::hardscene::*click)();
        int flushes;
    };
    for (const Case& c : {Case{&game::hardscene::easyclick, 1}, Case{&game::hardscene::medclick, 0},
                          Case{&game::hardscene::hardclick, 0}}) {
        std::remove(path.c_str());
        // Each turn starts from a store bound to a file that was just removed, so the comparison
        // at the end of the turn cannot succeed on data left by the turn before.
        engine.prefs = engine::Prefs::open_file(path, {});
        int flushes = 0;
        engine.prefs.on_flush = [&] { ++flushes; };
        open_and_start("difficultyscene");
        auto* script = object("hardscene").get_component<game::hardscene>();
        ASSERT_NE(script, nullptr);
        // The handler alone, outside a frame: the screen change that follows flushes anyway.
        (script->*c.click)();
        // Counted before the next frame, in which the change of screen flushes as well; afterwards
        // the three handlers could not be told apart.
        EXPECT_EQ(flushes, c.flushes);
        EXPECT_EQ(engine.pending_screen(), "surnud");
        frames(1);
        // Opening the file a second time shows that the values reached the disk for all three
        // buttons once the screen has changed, whichever step flushed them.
        EXPECT_EQ(engine::Prefs::open_file(path, {}).values(), engine.prefs.values());
    }
    std::remove(path.c_str());
    // The last store still holds an on_flush callback with a reference to a counter that ended
    // with the loop, so it is replaced before anything can flush again.
    engine.prefs = engine::Prefs();
}

TEST_F(Screens, DifficultyBackKeyStoresTheSensitivityTakenAtStartAndTheVolumeSlider) {
    engine.prefs.set_float("sensitivity", 0.3f);
    open_and_start("difficultyscene");
    slide("sensitivity", 0.9f);
    const float volume = slide("volume", 0.4f);
    hold_key("escape");
    frames(1);
    EXPECT_EQ(engine.screen(), "opetustseen");
    // The slider was moved to 0.9 of its width, yet the stored value is the 0.3 the screen read at
    // its start. The volume, by contrast, is taken from its slider on the way out.
    EXPECT_FLOAT_EQ(engine.prefs.get_float("sensitivity", -1), 0.3f);
    EXPECT_FLOAT_EQ(engine.prefs.get_float("volume", -1), volume);
}

TEST_F(Screens, DifficultyToggleStoresOneWhenSwitchedOn) {
    open_and_start("difficultyscene");
    // With nothing stored the toggle starts off, so the first press switches it on and stores 1
    // and the second stores 0.
    ASSERT_FALSE(toggle("masktoggle").is_on());
    press("masktoggle");
    EXPECT_EQ(engine.prefs.get_int("ismaskon", -1), 1);
    press("masktoggle");
    EXPECT_EQ(engine.prefs.get_int("ismaskon", -1), 0);
}

// --- Settings screen ----------------------------------------------------------------------

TEST_F(Screens, SettingsControlsStartFromTheStoreWithTheMaskToggleInverted) {
    struct Case {
        std::optional<int> ismaskon;
        std::optional<float> sensitivity, volume;
        bool built_on;
        bool toggle_on;
        float slider_sensitivity, slider_volume;
    };
    // The toggle reads the reverse of the stored value: missing or 0 gives on, 1 gives off. The
    // built state is the opposite in those rows, so the start has to change it; 2 again leaves it
    // as built.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, false, true, 0.175f, 1.0f},
        {1, 0.6f, 0.2f, true, false, 0.6f, 0.2f},
        {0, std::nullopt, std::nullopt, false, true, 0.175f, 1.0f},
        {2, std::nullopt, std::nullopt, false, false, 0.175f, 1.0f},
        {2, std::nullopt, std::nullopt, true, true, 0.175f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ismaskon " << c.ismaskon.value_or(-99) << ", built " << c.built_on);
        engine.prefs.clear();
        if (c.ismaskon) engine.prefs.set_int("ismaskon", *c.ismaskon);
        if (c.sensitivity) engine.prefs.set_float("sensitivity", *c.sensitivity);
        if (c.volume) engine.prefs.set_float("volume", *c.volume);
        const auto stored_before = engine.prefs.values();
        open("settings");
        toggle("ismaskon").set_is_on(c.built_on);
        frames(1);
        EXPECT_EQ(toggle("ismaskon").is_on(), c.toggle_on);
        EXPECT_FLOAT_EQ(slider("sensitivity").value(), c.slider_sensitivity);
        EXPECT_FLOAT_EQ(slider("volume").value(), c.slider_volume);
        EXPECT_EQ(engine.prefs.values(), stored_before);
    }
}

TEST_F(Screens, SettingsBackButtonStoresBothSlidersAndTheBackKeyStoresNothing) {
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "back key" : "back button");
        engine.prefs.clear();
        // Both stored values differ from where the sliders are moved, so a write and an untouched
        // store give different results below.
        engine.prefs.set_float("volume", 0.8f);
        engine.prefs.set_float("sensitivity", 0.2f);
        open_and_start("settings");
        const float volume = slide("volume", 0.1f);
        const float sensitivity = slide("sensitivity", 0.7f);
        if (by_key) {
            hold_key("escape");
            frames(1);
            engine.input.push_key("escape", false);
        } else {
            press("tagasi");
        }
        EXPECT_EQ(engine.screen(), "avascene");
        EXPECT_FLOAT_EQ(engine.prefs.get_float("volume", -1), by_key ? 0.8f : volume);
        EXPECT_FLOAT_EQ(engine.prefs.get_float("sensitivity", -1), by_key ? 0.2f : sensitivity);
    }
}

// The settings screen goes back on a fresh press of the back key only: a key already held when
// the screen opened (the press that came from another screen) does not take it back.
TEST_F(Screens, SettingsBackKeyNeedsAFreshPressNotAHeldKey) {
    // The key goes down on another screen and a frame sees it there, so it already counts as held
    // when the settings open.
    open_and_start("studio");
    hold_key("escape");
    frames(1);
    open_and_start("settings");
    frames(30);
    EXPECT_EQ(engine.screen(), "settings") << "held since before the screen opened";
    // The release needs a frame of its own: pushed together with the next press, it might not be
    // seen as a key that had come up.
    engine.input.push_key("escape", false);
    frames(1);
    hold_key("escape");
    frames(1);
    EXPECT_EQ(engine.screen(), "avascene");
}

// Each toggle of the settings screen stores its state at every change: the mask's inverted (on
// means a clear view, stored 0), the captions' as it reads (on: 1), each starting from the store.
TEST_F(Screens, SettingsTogglesStoreEachChange) {
    struct Case {
        const char* toggle;
        std::optional<int> stored;
        bool starts_on;
        int first, second;                 // stored after the first press, after the second
    };
    // Traced for the mask with nothing stored: the toggle starts on, the first press turns it off
    // and stores 1, the second turns it on and stores 0. Captions with a stored 1 start on as
    // well, but their first press stores 0.
    for (const Case& c : {Case{"ismaskon", std::nullopt, true, 1, 0}, Case{"captions", std::nullopt, false, 1, 0},
                          Case{"captions", 1, true, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.toggle << " stored " << c.stored.value_or(-1));
        engine.prefs.clear();
        if (c.stored) engine.prefs.set_int(c.toggle, *c.stored);
        open_and_start("settings");
        ASSERT_EQ(toggle(c.toggle).is_on(), c.starts_on);
        press(c.toggle);
        EXPECT_EQ(engine.prefs.get_int(c.toggle, -1), c.first);
        press(c.toggle);
        EXPECT_EQ(engine.prefs.get_int(c.toggle, -1), c.second);
    }
}

// The settings screen's volume slider does not reach the listener: the stored volume takes
// effect at the next screen that applies it, and leaving by the back key stores nothing.
TEST_F(Screens, SettingsVolumeSliderReachesTheListenerOnlyThroughTheStore) {
    engine.prefs.set_float("volume", 0.8f);
    open_and_start("settings");
    // Set by hand, since the settings screen does not apply the stored volume itself.
    engine.listener.volume = 0.8f;
    slide("volume", 0.25f);
    EXPECT_FLOAT_EQ(engine.listener.volume, 0.8f);
    EXPECT_FLOAT_EQ(engine.prefs.get_float("volume", -1), 0.8f);
    hold_key("escape");
    // One frame acts on the key and a second gives the menu its start, where the stored volume is
    // applied. The listener then hears the stored 0.8, not the 0.25 left on the slider.
    frames(2);
    engine.input.push_key("escape", false);
    ASSERT_EQ(engine.screen(), "avascene");
    EXPECT_FLOAT_EQ(engine.listener.volume, 0.8f);
}

// --- Day screen ---------------------------------------------------------------------------

// The day screen asks for each kind of advert with that kind's own unit id.
TEST_F(Screens, DayScreenRequestsEachAdvertWithItsOwnUnit) {
    // The two ids differ, so a request made with the other kind's unit cannot match. They are set
    // before the day screen opens because it requests its adverts on opening.
    game::GameSettings s;
    s.interstitial_unit = "unit-for-interstitials";
    s.rewarded_unit = "unit-for-rewarded";
    game::set_game_settings(s);
    std::ostringstream trace;
    engine.trace.open(&trace);
    // Day 6 is used because both kinds of advert are requested on it.
    open_day(6.0f);
    const std::string t = trace.str();
    // The fragments are matched as plain text, so the order kind, what, unit in the trace line
    // matters too.
    for (const char* request : {R"("kind":"interstitial","what":"requested","unit":"unit-for-interstitials")",
                                R"("kind":"rewarded","what":"requested","unit":"unit-for-rewarded")"})
        EXPECT_NE(t.find(request), std::string::npos) << request << " in\n" << t;
}

TEST_F(Screens, OrdinaryDayShowsTheCounterAndStartsTheNextNightAfter5s) {
    for (float day : {1.0f, 2.0f, 5.0f}) {
        SCOPED_TRACE(day);
        const double start = open_day(day);
        // The label has two blanks between the word and the number, and the comparison is exact.
        EXPECT_EQ(text("paev"), "Day  " + std::to_string(static_cast<int>(day)));
        EXPECT_TRUE(shown("paev"));
        for (const char* hidden : {"manglabi", "bagaClick", "noAdButton", "showAdText", "gameOverSevenDay"})
            EXPECT_FALSE(shown(hidden)) << hidden;
        auto left = run_until_screen("mang", 6);
        ASSERT_TRUE(left);
        expect_at(*left - start, 5.0);
        // The counter goes up as the night starts: a night entered from day 1 runs with the
        // counter at 2.
        EXPECT_EQ(shared::ontrigger.mitmespaev, day + 1);
    }
}

TEST_F(Screens, DayInterstitialShowsOnceLoadedAndAFailureIsLogged) {
    open_day(3);
    // Half a second passes without an answer from the provider, and the request stays a single
    // one.
    frames(30);
    EXPECT_EQ(ads().interstitial_requests, 1);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::interstitial));
    frames(1);
    EXPECT_TRUE(engine.log.contains("HandleAdLoaded event received"));
    EXPECT_EQ(ads().interstitial_shows, 1);
    // A further second shows that the loaded advert is shown once and not again in later frames.
    frames(60);
    EXPECT_EQ(ads().interstitial_shows, 1);

    // The screen is opened anew for the failing case. The show counter carries on from the first
    // half, so it has to stay at 1, and the night still starts without an advert.
    open_day(3);
    ASSERT_TRUE(engine.ads.manual_fail(AdKind::interstitial, "Timeout"));
    frames(1);
    EXPECT_TRUE(engine.log.contains("HandleFailedToReceiveAd event received with message: Timeout"));
    EXPECT_EQ(ads().interstitial_shows, 1);
    EXPECT_TRUE(run_until_screen("mang", 6));
}

TEST_F(Screens, DaySixOffersALastNightAndNeverLeavesOrShowsTheInterstitialByItself) {
    open_day(6);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::interstitial));
    // Ten seconds is twice the wait of an ordinary day, so a timer still running on day 6 would
    // have opened the night by now.
    frames(10 * 60);
    EXPECT_EQ(engine.screen(), "surnud");
    EXPECT_EQ(ads().interstitial_shows, 0);
    EXPECT_FALSE(shown("paev"));
    for (const char* offer : {"manglabi", "bagaClick", "noAdButton", "showAdText"}) EXPECT_TRUE(shown(offer)) << offer;
    EXPECT_FALSE(shown("gameOverSevenDay"));
    // The label is filled in even though it stays hidden on this day.
    EXPECT_EQ(text("paev"), "Day  6");
    EXPECT_EQ(ads().rewarded_requests, 1);
    EXPECT_EQ(ads().rewarded_shows, 0);
}

TEST_F(Screens, DaySixRewardThenCloseStartsTheLastNightOnTheNextFrame) {
    open_day(6);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::rewarded));
    press("bagaClick");
    EXPECT_EQ(ads().rewarded_shows, 1);
    ASSERT_TRUE(engine.ads.manual_reward());
    frames(30);
    EXPECT_EQ(engine.screen(), "surnud");  // the reward alone starts nothing
    ASSERT_TRUE(engine.ads.manual_close(AdKind::rewarded));
    // The first frame after the closing still shows the day screen with the counter at 6; the
    // night and the 7 come one frame later. Both the reward and the closing are needed, in this
    // order here.
    frames(1);
    EXPECT_EQ(engine.screen(), "surnud");
    EXPECT_EQ(shared::ontrigger.mitmespaev, 6.0f);
    frames(1);
    EXPECT_EQ(engine.screen(), "mang");
    EXPECT_EQ(shared::ontrigger.mitmespaev, 7.0f);
}

TEST_F(Screens, DaySixCloseWithoutTheRewardKeepsTheOfferAndASecondPressShowsNothing) {
    open_day(6);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::rewarded));
    press("bagaClick");
    ASSERT_TRUE(engine.ads.manual_close(AdKind::rewarded));
    frames(60);
    EXPECT_EQ(engine.screen(), "surnud");
    EXPECT_TRUE(shown("bagaClick"));
    press("bagaClick");
    // Five seconds give a second advert time to be requested or shown. The totals stay at one
    // request and one show, so the advert of this visit is used up although the offer is still
    // visible.
    frames(5 * 60);
    EXPECT_EQ(engine.screen(), "surnud");
    EXPECT_EQ(ads().rewarded_shows, 1);
    EXPECT_EQ(ads().rewarded_requests, 1);
    EXPECT_EQ(shared::ontrigger.mitmespaev, 6.0f);
}

TEST_F(Screens, DaySixAdvertPressedBeforeItLoadedShowsOnceItLoads) {
    open_day(6);
    press("bagaClick");
    // The press is remembered while the advert is still loading: nothing shows during this second,
    // and the show comes in the first frame after loading without another tap.
    frames(60);
    EXPECT_EQ(ads().rewarded_shows, 0);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::rewarded));
    frames(1);
    EXPECT_EQ(ads().rewarded_shows, 1);
    frames(60);
    EXPECT_EQ(ads().rewarded_shows, 1);
}

TEST_F(Screens, DaySixNoAdvertButtonClearsTheStoredProgressAndReturnsToTheDifficultyChoice) {
    for (const char* key : {"kaspulkees", "lukkonpeal", "tuledpolevad"}) engine.prefs.set_int(key, 1);
    // Both flags start out true, so setting them to false lets the end of the test tell an
    // untouched flag from one that was reset together with the stored keys.
    shared::ontrigger.kaspulkees = false;
    shared::ontrigger.lukkonpeal = false;
    std::vector<std::string> writes;
    // Installed before the screen opens, so a write made at its start would be recorded too. The
    // list then has to hold exactly these three keys, in this order.
    engine.prefs.on_write = [&](std::string_view key, const engine::Prefs::Value&) { writes.emplace_back(key); };
    open_day(6);
    press("noAdButton");
    EXPECT_EQ(writes, (std::vector<std::string>{"kaspulkees", "lukkonpeal", "tuledpolevad"}));
    for (const char* key : {"kaspulkees", "lukkonpeal", "tuledpolevad"})
        EXPECT_EQ(engine.prefs.get_int(key, -1), 0) << key;
    // The keys are already cleared in the frame of the tap, while the screen changes one frame
    // later.
    EXPECT_EQ(engine.screen(), "surnud");
    frames(1);
    EXPECT_EQ(engine.screen(), "difficultyscene");
    EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
    // The night's own progress is left as the last night left it.
    EXPECT_FALSE(shared::ontrigger.kaspulkees);
    EXPECT_FALSE(shared::ontrigger.lukkonpeal);
    // The callback holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    engine.prefs.on_write = nullptr;
}

// While an advert shows, its panel covers the day screen with a countdown of its length (the
// rewarded one says what it gives), and a tap on the button beneath reaches nothing: not one
// that starts under the panel, nor one begun before it and let go under it.
TEST_F(Screens, TheAdvertPanelCountsDownAndTakesThePressesMeantForTheScreenBeneath) {
    open_day(6);
    const engine::Vec2 no_thanks = engine::screen_rect(object("noAdButton")).center();
    EXPECT_FALSE(engine.overlay.advert.shown);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::rewarded));
    // Pointer 1 goes down on the decline button in the same frame in which pointer 0 taps the
    // offer, which leaves a press begun before the panel and still unfinished when it appears.
    engine.input.push_pointer({PointerEvent::Kind::down, 1, no_thanks});
    press("bagaClick");
    ASSERT_EQ(ads().rewarded_shows, 1);
    // A reference and not a copy, so the later checks read the panel as it has become after more
    // frames.
    const engine::OverlayPanel& panel = engine.overlay.advert;
    EXPECT_TRUE(panel.shown);
    EXPECT_EQ(panel.title, "Advert");
    EXPECT_EQ(panel.body, "Watch to the end for one more night\nEnds in 5 s");

    // First the old press of pointer 1 ends under the panel, then pointer 0 makes a complete tap
    // there. If either got through, the stored keys would be written and the difficulty screen
    // would open.
    engine.input.push_pointer({PointerEvent::Kind::up, 1, no_thanks});
    engine.input.push_pointer({PointerEvent::Kind::down, 0, no_thanks});
    engine.input.push_pointer({PointerEvent::Kind::up, 0, no_thanks});
    frames(2 * 60);
    EXPECT_EQ(engine.screen(), "surnud");
    EXPECT_EQ(engine.prefs.find("kaspulkees"), std::nullopt) << "the progress was cleared";
    EXPECT_EQ(shared::ontrigger.mitmespaev, 6.0f);
    // 120 frames are 2 s, so 3 of the 5 s remain.
    EXPECT_EQ(panel.body, "Watch to the end for one more night\nEnds in 3 s");

    // Closed without the reward: the panel goes, and the same tap now reaches the button.
    ASSERT_TRUE(engine.ads.manual_close(AdKind::rewarded));
    frames(1);
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(panel.body, "");
    // press also checks that the hit test finds the button again, so a panel still taking taps
    // would be noticed.
    press("noAdButton");
    frames(1);
    EXPECT_EQ(engine.screen(), "difficultyscene");
}

TEST_F(Screens, TheInterstitialsPanelCountsDownItsLength) {
    open_day(2);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::interstitial));
    frames(1);
    ASSERT_EQ(ads().interstitial_shows, 1);
    // One frame after the show the text still reads the full 5 s, though a small part of it has
    // already gone.
    frames(1);
    EXPECT_TRUE(engine.overlay.advert.shown);
    EXPECT_EQ(engine.overlay.advert.title, "Advert");
    EXPECT_EQ(engine.overlay.advert.body, "Ends in 5 s");
}

TEST_F(Screens, DaySevenEndsTheGameAfter5sWithTheStoredProgressCleared) {
    for (const char* key : {"kaspulkees", "lukkonpeal", "tuledpolevad"}) engine.prefs.set_int(key, 1);
    shared::ontrigger.kaspulkees = false;
    const double start = open_day(7);
    EXPECT_TRUE(shown("gameOverSevenDay"));
    EXPECT_FALSE(shown("manglabi"));
    EXPECT_FALSE(shown("paev"));
    EXPECT_FALSE(shown("bagaClick"));
    EXPECT_FALSE(shown("noAdButton"));
    for (const char* key : {"kaspulkees", "lukkonpeal", "tuledpolevad"})
        EXPECT_EQ(engine.prefs.get_int(key, -1), 0) << key;
    // The advert is answered only after 2 s, and the screen still leaves 5 s after its start: a
    // shown advert does not lengthen the wait.
    frames(120);
    ASSERT_TRUE(engine.ads.manual_load(AdKind::interstitial));
    frames(1);
    EXPECT_EQ(ads().interstitial_shows, 1);
    auto left = run_until_screen("difficultyscene", 6);
    ASSERT_TRUE(left);
    expect_at(*left - start, 5.0);
    EXPECT_EQ(shared::ontrigger.mitmespaev, 1.0f);
    // Only the stored keys are cleared; the shared flag keeps the false it was given above.
    EXPECT_FALSE(shared::ontrigger.kaspulkees);
}

// --- Victory ------------------------------------------------------------------------------

TEST_F(Screens, VictoryRequestsItsAdvertNeverShowsItAndOpensTheMenuAfter4s) {
    for (bool fills : {true, false}) {
        SCOPED_TRACE(fills ? "advert loads" : "advert never loads");
        // In the first turn the advert is loaded well before the 4 s are over, so there is time in
        // which it could be shown; in the second no answer comes. The screen leaves at the same
        // moment in both.
        engine.ads.manual = !fills;  // automatic mode loads after a second
        const int requests = ads().interstitial_requests;
        const double start = open_and_start("voitnud");
        EXPECT_EQ(ads().interstitial_requests - requests, 1);
        auto left = run_until_screen("avascene", 5);
        ASSERT_TRUE(left);
        expect_at(*left - start, 4.0);
        EXPECT_EQ(ads().interstitial_shows, 0);
    }
}

// --- Countdown ----------------------------------------------------------------------------

TEST_F(Screens, CountdownShowsEachSecondAndOpensTheTutorialWhileTheStoreButtonWorks) {
    const double start = open_and_start("countdown");
    std::vector<std::string> shown_labels;
    // Half a second in, so the samples fall at about 0.5, 1.5, 2.5, 3.5 and 4.5 s, far from the
    // moments at which the label changes.
    frames(30);
    for (int second = 0; second <= 4; ++second) {
        if (second > 0) frames(60);
        shown_labels.push_back(text("mitusekundit"));  // half way through each second
        if (second == 2) {
            // The tap costs a frame of its own, which moves the later samples by 1/60 s and still
            // leaves them well inside their seconds.
            press("downloadentist");
            EXPECT_EQ(engine.links.opened(), 1);
            EXPECT_EQ(engine.links.last(), game::game_settings().link_store);
        }
    }
    EXPECT_EQ(shown_labels, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    auto left = run_until_screen("opetustseen", 2);
    ASSERT_TRUE(left);
    expect_at(*left - start, 5.0, 2);
}

// --- The road into a night ----------------------------------------------------------------

TEST_F(Screens, FromTheMenuToTheFirstNightTheGameScreenSeesDayTwo) {
    open_and_start("avascene");
    press("mangu");
    ASSERT_EQ(engine.screen(), "opetustseen");
    // After a change of screen one frame is run before the next tap, so that the new screen's
    // script has started and its controls are in their final state.
    frames(1);
    press("lahedmangu");
    ASSERT_EQ(engine.screen(), "difficultyscene");
    frames(1);
    press("medium");
    ASSERT_EQ(engine.screen(), "surnud");
    frames(1);
    EXPECT_EQ(text("paev"), "Day  1");
    ASSERT_TRUE(run_until_screen("mang", 6));
    // The day screen showed 1 and raised the counter on leaving, so the first night runs with 2.
    // The difficulty chosen with medium has to survive the day screen as well.
    EXPECT_EQ(shared::ontrigger.mitmespaev, 2.0f);
    EXPECT_EQ(shared::hardscene.midavajutab, 2);
}

}  // namespace
