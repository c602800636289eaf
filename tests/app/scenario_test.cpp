/*
 * Tests scenario scripts at two levels. The parsing tests pass text to parse_scenario and look at
 * the refusal or at the typed commands it yields. The running tests open a scene whose probe
 * listens to a button, a slider and a toggle, play short scripts with run_scenario, and then judge
 * the result, the probe's counters, the engine's state and the trace. Status 0 means that the
 * script held, 1 that an expectation or an action failed, and 2 that a line could not be carried
 * out at all or a screen did not load. Widget input waits for a frame, so scripts run frames
 * before they look.
 */
#include "app/scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/scenario_runner.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// ---- parsing

TEST(ScenarioParse, BadLinesAreRefusedWithFileAndLine) {
    // The error is the beginning of the expected message, so a row can leave out a long tail such
    // as the list of known commands.
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             // The number rows tell three refusals apart: text that is no usable number ("2s",
             // "nan", "1e400"), a value too large for its type (1e39 is past a float's maximum of
             // about 3.4e38), and a time past a year. For frames, 9223372036854775807 still reads
             // as a whole number and fails on the year, while one more no longer fits a signed
             // 64-bit integer and fails as a number.
             Case{"frames 1\njump 3\n", "t.scn:2: unknown command \"jump\"; commands: seed, prefs,"},
             Case{"# a comment\n\n   # another\npress\n", "t.scn:4: wrong number of words; write: press NAME"},
             Case{"press a b\n", "t.scn:1: wrong number of words; write: press NAME"},
             Case{"tap 1\n", "t.scn:1: wrong number of words; write: tap X Y"},
             Case{"wait abc\n", "t.scn:1: wait: \"abc\" is not a number (seconds)"},
             Case{"wait -1\n", "t.scn:1: wait: \"-1\" is negative"},
             Case{"frames 1.5\n", "t.scn:1: frames: \"1.5\" is not a whole number"},
             Case{"wait 1e18\n", "t.scn:1: wait: \"1e18\" is past a year of game time (seconds; at most 31536000)"},
             Case{"wait nan\n", "t.scn:1: wait: \"nan\" is not a number"},
             Case{"wait 1e400\n", "t.scn:1: wait: \"1e400\" is not a number"},
             Case{"wait 2s\n", "t.scn:1: wait: \"2s\" is not a number"},
             Case{"frames 9223372036854775807\n",
                  "t.scn:1: frames: \"9223372036854775807\" frames are past a year of game time"},
             Case{"frames 9223372036854775808\n", "t.scn:1: frames: \"9223372036854775808\" is not a whole number"},
             Case{"frames -3\n", "t.scn:1: frames: the number of frames is negative"},
             Case{"goto voti 1e9\n", "t.scn:1: goto: \"1e9\" is past a year of game time"},
             Case{"look inf 0\n", "t.scn:1: look: \"inf\" is not a number"},
             Case{"tap 1e39 0\n", "t.scn:1: tap: \"1e39\" is out of range"},
             Case{"seed 4294967296\n", "t.scn:1: seed: \"4294967296\" is not a whole number"},
             Case{"place voti 1 2 zz\n", "t.scn:1: place: \"zz\" is not a number (a coordinate)"},
             Case{"touch down -1 3 4\n", "t.scn:1: touch: the finger id is negative"},
             Case{"touch press 1 3 4\n",
                  "t.scn:1: touch: \"press\" is not one of the choices; write down or move or up"},
             Case{"stick 2 0\n", "t.scn:1: stick: the stick goes from -1 to 1"},
             Case{"toggle mask maybe\n", "t.scn:1: toggle: \"maybe\" is not one of the choices; write on or off"},
             Case{"prefs set ismaskon 1e3\n", "t.scn:1: prefs: \"1e3\" is not a whole number"},
             Case{"prefs wipe\n", "t.scn:1: prefs: wrong words; write: prefs clear / prefs set KEY VALUE"},
             Case{"frames 2\nexpect paev.text == \"Day 1\n", "t.scn:2: a quote is not closed"},
             Case{"expect paev.text == Day\"1\"\n", "t.scn:1: a quote inside a word"},
             Case{"expect paev.text == \"Day\"1\n", "t.scn:1: a quoted word must end at a space"},
             Case{"expect paev.x = 3\n", "t.scn:1: expect: \"=\" is not a comparison; write one of == != < <= > >="},
             Case{"expect paev.text < abc\n", "t.scn:1: expect: < compares numbers; \"abc\" is not one"},
             Case{"expect travelled voti => 3\n", "t.scn:1: expect: \"=>\" is not a comparison"},
             Case{"expect near voti 1 2\n", "t.scn:1: expect: wrong number of words; write: expect near NAME X Y Z D"},
             Case{"expect prefs volume\n", "t.scn:1: expect: wrong number of words; write: expect prefs KEY VALUE"},
             Case{"expect mangu.active ==\n", "t.scn:1: expect: wrong number of words; write: expect VAR OP VALUE"},
             Case{"watch nothing\n", "t.scn:1: watch: \"nothing\" names nothing; write Class.name, Class#field"},
             Case{"print screen a#b#c\n", "t.scn:1: print: \"a#b#c\" is not Class#field"},
             Case{"set .x 1\n", "t.scn:1: set: \".x\" names nothing"},
             Case{"ad rewarded fail oops\n", "t.scn:1: ad: \"ad rewarded fail\" is not an advert command"},
             Case{"ad video load\n", "t.scn:1: ad: \"video\" is not one of the choices"},
             Case{"goto voti 0\n", "t.scn:1: goto: the timeout must be more than 0 seconds"},
             Case{"platform ios\n", "t.scn:1: platform: \"ios\" is not one of the choices; write linux or android"},
             Case{"step 1.5\n", "t.scn:1: step: a frame lasts from 0 to 1 second, not 1.5"},
             Case{"step -0.01\n", "t.scn:1: step: a frame lasts from 0 to 1 second"},
             Case{"mouse click 3 4\n", "t.scn:1: mouse: \"click\" is not one of the choices; write down or move or up"},
             Case{"motion 3\n", "t.scn:1: wrong number of words; write: motion DX DY"},
             Case{"pad trigger 1\n", "t.scn:1: pad: \"trigger\" is not one of the choices"},
         }) {
        SCOPED_TRACE(c.text);
        // The name "t.scn" serves as the label in front of the line number; the text itself is
        // passed in directly.
        app::ParsedScenario p = app::parse_scenario(c.text, "t.scn");
        EXPECT_FALSE(p.ok());
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
    }
}

TEST(ScenarioParse, WordsQuotesAndComments) {
    // There is one command per line and no blank line among the ten, so commands[i] comes from
    // line i + 1.
    const char* text =
        "  expect paev.text == \"Day  1\"   # the label, two spaces\n"
        "set ontrigger#koikvaja true\n"
        "expect log \"he said \\\"hi\\\" # not a comment\"\n"
        "prefs set volume 0.5\n"
        "prefs set ismaskon 1\n"
        "goto voti 30\n"
        "goto 1 2 3\n"
        "expect screen == mang\n"
        "expect screen mang\n"
        "print ads.rewarded.shows ambient Canvas/mangu.active\n";
    app::ParsedScenario p = app::parse_scenario(text, "t.scn");
    ASSERT_TRUE(p.ok()) << p.error;
    const auto& c = p.scenario.commands;
    ASSERT_EQ(c.size(), 10u);

    EXPECT_EQ(c[0].line, 1);
    // The source loses its indentation and its trailing comment but keeps its quotes and the
    // double space inside them. Failure messages quote this text.
    EXPECT_EQ(c[0].source, "expect paev.text == \"Day  1\"");
    // std::get throws when the variant holds another type, so each of these calls also checks
    // which command the parser chose.
    const auto& e = std::get<app::cmd::ExpectCompare>(c[0].action);
    EXPECT_EQ(e.var.kind, app::Var::Kind::dotted);
    EXPECT_EQ(e.var.left, "paev");
    EXPECT_EQ(e.var.right, "text");
    EXPECT_EQ(e.op, app::Op::eq);
    EXPECT_EQ(e.value.text, "Day  1");
    EXPECT_FALSE(e.value.number);

    const auto& s = std::get<app::cmd::Set>(c[1].action);
    EXPECT_EQ(s.var.kind, app::Var::Kind::field);
    EXPECT_EQ(s.var.left, "ontrigger");
    EXPECT_EQ(s.var.right, "koikvaja");
    // The word true is read as the number 1, which is how a bool field can be set and compared
    // like a number.
    EXPECT_EQ(s.value.number, 1.0);

    // Inside quotes the escaped quote marks are undone, and a # is plain text and starts no
    // comment.
    EXPECT_EQ(std::get<app::cmd::ExpectLog>(c[2].action).text, "he said \"hi\" # not a comment");
    // The way the value is written decides its type: 0.5 leaves whole empty and is stored as a
    // float, while 1 on the next line fills whole and is stored as an integer.
    EXPECT_FALSE(std::get<app::cmd::PrefsSet>(c[3].action).whole);
    EXPECT_FLOAT_EQ(std::get<app::cmd::PrefsSet>(c[3].action).real, 0.5f);
    EXPECT_EQ(std::get<app::cmd::PrefsSet>(c[4].action).whole, 1);

    // The number of words separates the two forms of goto. One word before the optional timeout is
    // an object's name, while three numbers are a point. Without a timeout the command gets 60
    // seconds, as the second form shows.
    const auto& to_object = std::get<app::cmd::Goto>(c[5].action);
    EXPECT_EQ(to_object.object, "voti");
    EXPECT_EQ(to_object.timeout, 30.0);
    const auto& to_point = std::get<app::cmd::Goto>(c[6].action);
    EXPECT_FALSE(to_point.object);
    EXPECT_EQ(to_point.point, engine::Vec3(1, 2, 3));
    EXPECT_EQ(to_point.timeout, 60.0);

    // With an operator the line is an ordinary comparison whose variable is the screen; without
    // one it becomes a command of its own, ExpectScreen.
    EXPECT_EQ(std::get<app::cmd::ExpectCompare>(c[7].action).var.kind, app::Var::Kind::screen);
    EXPECT_EQ(std::get<app::cmd::ExpectScreen>(c[8].action).screen, "mang");

    // The advert counter has two dots and still gets its own kind, not a split into object and
    // property. In the last variable the slash belongs to the object's path, and the split comes
    // at the dot.
    const auto& vars = std::get<app::cmd::Print>(c[9].action).vars;
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[0].kind, app::Var::Kind::ads_rewarded_shows);
    EXPECT_EQ(vars[1].kind, app::Var::Kind::ambient);
    EXPECT_EQ(vars[2].left, "Canvas/mangu");
    EXPECT_EQ(vars[2].right, "active");
}

// ---- running

// Counts what the fixture's widgets report, so the tests can see when handlers ran.
class scenario_probe : public engine::Behaviour {
public:
    // These three are bound by the names given in fields(). awake() uses them without a check, so
    // the scene has to set all of them.
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Toggle> toggle;
    int clicks = 0;
    // Counts slider and toggle events together, so a script that moves both expects 2.
    int changes = 0;
    float heard = -1.0f;  // the value the slider's change event carried
    // Stays -1 until the first click, a value no frame number takes.
    std::int64_t clicked_in_frame = -1;

    // The names listed here are the ones a script can reach as scenario_probe#name, and the
    // message for an unknown field lists them in this order, from button on. clicked_in_frame is
    // left out, so the tests read it through probe().
    static void fields(engine::Fields<scenario_probe>& f) {
        f.field("button", &scenario_probe::button)
            .field("slider", &scenario_probe::slider)
            .field("toggle", &scenario_probe::toggle)
            .field("clicks", &scenario_probe::clicks)
            .field("changes", &scenario_probe::changes)
            .field("heard", &scenario_probe::heard);
    }

    void awake() override {
        // Leaves a count, a frame number and a log line, because the tests look at a click in
        // three ways: through scenario_probe#clicks, from C++, and with "expect log".
        button->on_click.add_listener(this, [this] {
            ++clicks;
            clicked_in_frame = engine::time().frame();
            engine::log("probe: clicked");
        });
        slider->on_value_changed.add_listener(this, [this](float v) {
            ++changes;
            heard = v;
        });
        toggle->on_value_changed.add_listener(this, [this](bool) { ++changes; });
    }
    // The same value every frame, so the trace's de-duplication has something to do.
    void update() override { engine::prefs().set_int("probe_clicks", clicks); }
};

class ScenarioRun : public test::EngineFixture {
protected:
    ScenarioRun() {
        // The registry outlives a single test while the fixture is built anew for each one, so the
        // flag keeps the type from being added twice. The type has to be known before the scene
        // file that uses it is opened.
        static bool registered = false;
        if (!registered) engine::registry().add<scenario_probe>("scenario_probe");
        registered = true;
        std::string error;
        EXPECT_TRUE(engine.open_scene_file(NH_SOURCE_DIR "/tests/app/fixtures/probe_scene.json", &error)) << error;
        // The trace is opened after the scene, so nothing written while the fixture loads can be
        // among the lines that the tests count.
        engine.trace.open(&trace);
        app::trace_prefs(engine);
    }

    // May be called more than once in a test: the scene, the clock and the probe's counters carry
    // over from one script to the next. The empty first_screen leaves the scene that is already
    // open in place.
    app::RunResult play(const std::string& text) {
        app::ParsedScenario p = app::parse_scenario(text, "probe.scn");
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // to return a result.
        EXPECT_TRUE(p.ok()) << p.error;
        return app::run_scenario(engine, p.scenario, {.fps = 60, .first_screen = ""});
    }

    // The trace's lines that hold `part`.
    std::vector<std::string> trace_lines(const std::string& part) const {
        std::vector<std::string> out;
        // Works on a copy of the text, so reading does not use up the trace and a test can search
        // it several times.
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }

    // The probe is looked up at each call, as it belongs to whatever scene is open at that moment.
    scenario_probe& probe() { return *object("probe").get_component<scenario_probe>(); }

    std::ostringstream trace;
};

TEST_F(ScenarioRun, ARecordingsInputAndStepsReachTheEngineAsTheDevicesPushedThem) {
    // step runs one frame of its own length; mouse, motion and pad push what the mouse, the
    // locked mouse and the gamepad pushed, for the frame after.
    const double before = engine.time.now();
    const std::int64_t frame = engine.time.frame();
    app::RunResult r = play("mouse down 100.5 200.25\nmotion 3 -4\npad left_x 0.5\nstep 0.0213\n");
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(engine.time.frame(), frame + 1);
    EXPECT_NEAR(engine.time.now() - before, 0.0213, 1e-12);
    EXPECT_TRUE(engine.input.is_mouse_held());
    EXPECT_EQ(engine.input.mouse_position(), engine::Vec2(100.5f, 200.25f));
    EXPECT_EQ(engine.input.look_motion(), engine::Vec2(3.0f, -4.0f));
    EXPECT_EQ(engine.input.gamepad_axis(engine::GamepadAxis::left_x), 0.5f);
    // A step of 0 seconds still runs a frame, which is enough to take in the release. Look motion
    // belongs to a single frame, so without a new push it falls back to zero, whereas a held
    // button stays held until its "up".
    r = play("mouse up 100.5 200.25\nstep 0\n");
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_FALSE(engine.input.is_mouse_held());
    EXPECT_EQ(engine.input.look_motion(), engine::Vec2(0.0f));
}

TEST_F(ScenarioRun, PressClicksAtTheNextFramesInputStep) {
    app::RunResult r = play(
        "press play\n"
        "expect scenario_probe#clicks == 0     # nothing happens before a frame\n"
        "frames 1\n"
        "expect scenario_probe#clicks == 1\n"
        "expect log \"probe: clicked\"\n"
        "expect play.text == \"Play  now\"     # the label is the button's first Text child\n");
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(probe().clicked_in_frame, 1);
    EXPECT_EQ(trace_lines("\"event\":\"expect\"").size(), 4u);
    EXPECT_EQ(trace_lines(R"("event":"expect","line":4,"ok":true)").size(), 1u);
}

TEST_F(ScenarioRun, PressFailsOnAButtonTheUserCannotReach) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"press hidden\n", "probe.scn:1: press hidden: hidden is hidden behind cover at (1460, 540)"},
             Case{"press sleeping\n", "probe.scn:1: press sleeping: sleeping is inactive"},
             Case{"press label\n", "probe.scn:1: press label: label has no Button"},
             Case{"press nosuch\n", "probe.scn:1: press nosuch: no object named \"nosuch\" on screen"},
             Case{"set cover.active 0\nset sleeping.active true\npress hidden\npress sleeping\npress nosuch\n",
                  "probe.scn:5: press nosuch"},
             // The fixture has neither a joystick nor a look area.
             Case{"stick 0 1\n", "probe.scn:1: stick 0 1: no active joystick on this screen"},
             Case{"look 10 0\n", "probe.scn:1: look 10 0: no active look area on this screen"},
         }) {
        SCOPED_TRACE(c.text);
        app::RunResult r = play(c.text);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    }
}

// While an advert covers the screen, press cannot reach a button (a tap is sent and reaches
// nothing), and `advert` reads the panel.
TEST_F(ScenarioRun, PressFailsUnderTheAdvertPanelWhichAdvertReads) {
    // An advert has to be requested, then loaded, then shown, in that order, before its panel
    // covers the screen.
    auto advert = engine.ads.create_interstitial("unit");
    advert->request();
    ASSERT_TRUE(engine.ads.manual_load(engine::AdKind::interstitial));
    advert->show();
    app::RunResult r = play("frames 1\nexpect advert == \"Advert: Ends in 5 s\"\ntap 460 540\nframes 1\n"
                            "expect scenario_probe#clicks == 0\npress play\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "probe.scn:6: press play: play is covered by the advert panel");
    ASSERT_TRUE(engine.ads.manual_close(engine::AdKind::interstitial));
    // The count is 1 after this press, which shows that neither the earlier tap nor the refused
    // press was kept and delivered once the panel had gone.
    r = play("frames 1\nexpect advert == \"\"\npress play\nframes 1\nexpect scenario_probe#clicks == 1\n");
    EXPECT_EQ(r.status, 0) << r.message;
}

TEST_F(ScenarioRun, AFailedExpectationNamesItsLineAndWhatWasFound) {
    app::RunResult r = play(
        "press play\n"
        "frames 1\n"
        "expect scenario_probe#clicks == 1\n"
        "expect label.text != \"Play  now\"\n"
        "expect scenario_probe#clicks == 5\n");
    EXPECT_EQ(r.status, 1);
    // The message is compared whole: the place, the line as written, then the variable with the
    // value found.
    EXPECT_EQ(r.message, "probe.scn:4: expect label.text != \"Play  now\": label.text is \"Play  now\"");
    EXPECT_EQ(trace_lines(R"("event":"expect","line":3,"ok":true)").size(), 1u);
    EXPECT_EQ(trace_lines(R"("event":"expect","line":4,"ok":false)").size(), 1u);
    EXPECT_TRUE(trace_lines(R"("line":5)").empty());  // the run stopped at the failure
}

TEST_F(ScenarioRun, ComparisonsUseTheToleranceAndReadEveryKindOfVar) {
    struct Case {
        const char* line;
        bool holds;
    };
    // The slider stands at 0.5. A difference of 0.00009 counts as equal and one of 0.0002 does
    // not. The ordering operators follow the same tolerance: 0.5 < 0.50009 is false because the
    // two count as equal, <= is true for the same reason, and > 0.4998 holds because the gap is
    // wide enough.
    for (const Case& c : {
             // Booleans compare as 0 and 1, so "false" and "1" both work on them. The probe stands
             // at (1, 2, 3), which is exactly 0.5 from (1, 2, 3.5): a limit of 0.5 still holds, so
             // the bound is inclusive, and 0.4 does not.
             Case{"expect volume.value == 0.50009", true},
             Case{"expect volume.value == 0.5002", false},
             Case{"expect volume.value != 0.50009", false},
             Case{"expect volume.value < 0.50009", false},
             Case{"expect volume.value <= 0.50009", true},
             Case{"expect volume.value > 0.49991", false},
             Case{"expect volume.value >= 0.49991", true},
             Case{"expect volume.value > 0.4998", true},
             Case{"expect mask.on == false", true},
             Case{"expect music.playing == 1", true},
             Case{"expect music.mute == true", false},
             Case{"expect music.enabled == 1", true},
             Case{"expect probe.x == 1", true},
             Case{"expect probe.z == 3", true},
             Case{"expect sleeping.active == 0", true},
             Case{"expect ambient == \"0.2 0.3 0.4\"", true},
             Case{"expect ambient != \"0.2 0.3 0.4\"", false},
             Case{"expect screen != mang", true},
             Case{"expect listener.volume == 1", true},
             Case{"expect ontrigger.mitmespaev == 1", true},
             Case{"expect links.opened == 0", true},
             Case{"expect links.last == \"\"", true},
             Case{"expect ads.interstitial.requests == 0", true},
             Case{"expect frame == 0", true},
             Case{"expect Canvas/play.active == 1", true},
             Case{"expect active sleeping", false},
             Case{"expect inactive sleeping", true},
             Case{"expect near probe 1 2 3.5 0.5", true},
             Case{"expect near probe 1 2 3.5 0.4", false},
             Case{"expect noprefs volume", true},
         }) {
        SCOPED_TRACE(c.line);
        // None of the rows runs a frame, so "frame == 0" holds wherever it stands in the list.
        app::RunResult r = play(std::string(c.line) + "\n");
        EXPECT_EQ(r.status, c.holds ? 0 : 1) << r.message;
    }
}

TEST_F(ScenarioRun, LinesThatCanNeverHoldEndWithStatus2) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Status 2 is for a line that makes no sense here, such as an unknown name, a value of the
    // wrong kind or a mark never set. A comparison that can be made but is false ends with 1
    // instead.
    for (const Case& c : {
             Case{"expect probe.colour == 1\n",
                  "probe.scn:1: no shared variable named probe.colour, and \"colour\" is not an object property"},
             Case{"expect nosuch#clicks == 1\n", "probe.scn:1: no script type named \"nosuch\""},
             Case{"set scenario_probe#nosuch 1\n",
                  "probe.scn:1: scenario_probe has no field \"nosuch\"; its fields: button, slider"},
             Case{"set scenario_probe#clicks 1.5\n",
                  "probe.scn:1: scenario_probe#clicks does not take \"1.5\" (a whole number)"},
             Case{"set probe.x 4\n",
                  "probe.scn:1: probe.x cannot be set; set writes Class.name, Class#field or NAME.active"},
             Case{"set ontrigger.mitmespaev many\n", "probe.scn:1: ontrigger.mitmespaev does not take \"many\""},
             Case{"expect volume.value == loud\n", "probe.scn:1: volume.value is a number; \"loud\" is not one"},
             Case{"expect label.text < 3\n", "probe.scn:1: label.text is a text; < compares numbers"},
             Case{"expect ambient == 0.2\n", "probe.scn:1: ambient is 3 numbers"},
             Case{"expect travelled probe > 1\n", "probe.scn:1: no mark for probe before this line"},
             Case{"start nosuch\n", "probe.scn:1: scene: no screen named \"nosuch\"; known screens: avascene,"},
             Case{"ads auto\nad interstitial load\n", "probe.scn:2: the advert provider simulates by itself"},
             Case{"set probe.nosuch 1\n",
                  "probe.scn:1: no shared variable named probe.nosuch, and \"nosuch\" is not an object property"},
             Case{"set ontrigger.mitmespaev 1e300\n", "probe.scn:1: ontrigger.mitmespaev does not take \"1e300\""},
             Case{"set scenario_probe#clicks 1e300\n", "probe.scn:1: scenario_probe#clicks does not take \"1e300\""},
             // Refused before any of it runs: each line is within a year, all of them are not.
             Case{"wait 31536000\nframes 1\nwait 5\n",
                  "probe.scn:2: frames 1: the scenario runs past a year of game time (31536000 s) here"},
         }) {
        SCOPED_TRACE(c.text);
        app::RunResult r = play(c.text);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    }
}

TEST_F(ScenarioRun, SliderAndToggleChangeAsTheUserWouldAtTheNextFrame) {
    // Before the frame the slider still reads 0.5 and no event has come. The frame then delivers
    // both inputs, one event each, which makes 2 changes. The value carried by the slider's event
    // is checked apart from the slider's own value.
    app::RunResult r = play(
        "slider volume 0.25\n"
        "toggle mask on\n"
        "expect volume.value == 0.5\n"
        "expect scenario_probe#changes == 0\n"
        "frames 1\n"
        "expect volume.value == 0.25\n"
        "expect scenario_probe#heard == 0.25\n"
        "expect mask.on == 1\n"
        "expect scenario_probe#changes == 2\n"
        "toggle mask on               # already on: no change event\n"
        "frames 1\n"
        "expect scenario_probe#changes == 2\n");
    EXPECT_EQ(r.status, 0) << r.message;

    // Setting active works at once, unlike widget input, so the slider command already finds the
    // object inactive with no frame between.
    r = play("set volume.active 0\nslider volume 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "probe.scn:2: slider volume 1: volume is inactive");
}

TEST_F(ScenarioRun, WatchTracesEachChangeAfterAFrame) {
    app::RunResult r = play(
        "watch scenario_probe#clicks\n"
        "watch ontrigger.mitmespaev\n"
        "frames 2\n"
        "press play\n"
        "set ontrigger.mitmespaev 3\n"
        "frames 3\n");
    EXPECT_EQ(r.status, 0) << r.message;
    // Each watch writes its current value when it starts, hence the two lines at frame 0. Frames 1
    // and 2 change nothing and add no line. The click and the set both show after frame 3, at 3 /
    // 60 = 0.050 s, although the set itself took effect before that frame. Frames 4 and 5 are
    // silent again.
    EXPECT_EQ(trace_lines("\"event\":\"watch\""),
              (std::vector<std::string>{
                  R"({"t":0.000,"frame":0,"event":"watch","var":"scenario_probe#clicks","value":0})",
                  R"({"t":0.000,"frame":0,"event":"watch","var":"ontrigger.mitmespaev","value":1})",
                  R"({"t":0.050,"frame":3,"event":"watch","var":"scenario_probe#clicks","value":1})",
                  R"({"t":0.050,"frame":3,"event":"watch","var":"ontrigger.mitmespaev","value":3})",
              }));
}

TEST_F(ScenarioRun, PrintTracesTheCurrentValues) {
    app::RunResult r = play("print probe.y label.text ambient nosuch.x\n");
    EXPECT_EQ(r.status, 0) << r.message;
    // A variable that cannot be read prints as null and the run goes on with status 0. The ambient
    // colour prints as an array, and the values keep the order in which the script names them.
    EXPECT_EQ(
        trace_lines("\"event\":\"print\""),
        (std::vector<std::string>{
            R"({"t":0.000,"frame":0,"event":"print","values":{"probe.y":2,"label.text":"Play  now","ambient":[0.2,0.3,0.4],"nosuch.x":null}})"}));
}

TEST_F(ScenarioRun, PrefsWritesAreTracedOnceUntilTheValueChanges) {
    app::RunResult r = play(
        "prefs set volume 0.5\n"
        "expect prefs volume 0.5\n"
        "frames 3\n"
        "press play\n"
        "frames 3\n"
        "expect prefs probe_clicks 1\n"
        "prefs clear\n"
        "expect noprefs volume\n");
    EXPECT_EQ(r.status, 0) << r.message;
    // The probe writes probe_clicks in each update, yet only a changed value is traced: 0 in frame
    // 1, then nothing until the click in frame 4, at 4 / 60 = 0.067 s. The click handler runs
    // before update, so the new count is written in that same frame. Clearing the store adds no
    // line.
    EXPECT_EQ(trace_lines("\"event\":\"prefs\""),
              (std::vector<std::string>{
                  R"({"t":0.000,"frame":0,"event":"prefs","key":"volume","value":0.5})",
                  R"({"t":0.017,"frame":1,"event":"prefs","key":"probe_clicks","value":0})",
                  R"({"t":0.067,"frame":4,"event":"prefs","key":"probe_clicks","value":1})",
              }));
}

TEST_F(ScenarioRun, WaitRunsWholeFramesOfGameTime) {
    // Seconds are rounded up to whole frames: 0.5 * 60 is 30 frames, 0.001 * 60 is 0.06 and
    // becomes 1, and 0 runs none.
    app::RunResult r = play(
        "wait 0.5\n"
        "expect frame == 30\n"
        "expect time == 0.5\n"
        "wait 0.001                   # less than a frame still runs one\n"
        "expect frame == 31\n"
        "wait 0\n"
        "expect frame == 31\n");
    EXPECT_EQ(r.status, 0) << r.message;
}

TEST_F(ScenarioRun, PlaceMarkAndTravelled) {
    // The probe goes from (1, 2, 3) to (4, 2, 7), which is 3 along x and 4 along z, so it has
    // travelled 5. Placing takes effect at once, without a frame.
    app::RunResult r = play(
        "mark probe\n"
        "place probe 4 2 7 90\n"
        "expect near probe 4 2 7 0.001\n"
        "expect travelled probe == 5\n"
        "expect travelled probe > 4.9\n");
    EXPECT_EQ(r.status, 0) << r.message;
    engine::Vec3 facing = object("probe").forward();
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f);  // yaw 90 faces +x
    EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
}

TEST_F(ScenarioRun, PlaceWarpsANavigationAgent) {
    // An agent's place on the mesh overrides its object's pose at the next step, so only a
    // warp keeps it where it was placed.
    std::string error;
    ASSERT_TRUE(engine.open_scene_text(R"({"objects": [
        {"name": "ground", "position": [0, -0.25, 0],
         "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "walkable": true}]},
        {"name": "bear", "position": [-5, 1, -5], "components": [{"type": "NavAgent", "base_offset": 1}]}]})",
                                       "nav fixture", &error))
        << error;
    // The agent needs a mesh to stand on, so a navigation world is added and built if opening the
    // scene did not make one.
    if (!engine::find_nav_world(*engine.scene())) {
        engine.scene()->add_module(engine::make_nav_world());
        engine::find_nav_world(*engine.scene())->build();
    }
    // The two frames after the move give the agent time to pull its object back if it had not been
    // warped. The ground's top is at y = 0, so a base offset of 1 puts the bear at y = 1. The
    // ground reaches only 10 along z, so a place at z = 100 finds no mesh.
    app::RunResult run = play(
        "frames 1\n"
        "place bear 3 1 2 180\n"
        "frames 2\n"
        "expect near bear 3 1 2 0.05\n"
        "place bear 0 1 100\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.message,
              "probe.scn:5: place bear 0 1 100: the NavAgent of bear found no navigation mesh near (0, 1, 100)");
}

TEST_F(ScenarioRun, LogAndCountsStartWhenTheScenarioBegins) {
    engine.log.write("probe: clicked");  // before the run: does not count
    app::RunResult r = play(
        "expect nolog \"probe: clicked\"\n"
        "press play\n"
        "frames 1\n"
        "expect log \"probe: clicked\"\n");
    EXPECT_EQ(r.status, 0) << r.message;
}

TEST_F(ScenarioRun, ManualAdvertCommandsFailWhenNoAdvertIsInTheState) {
    app::RunResult r = play("ads manual\nad rewarded reward\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message.rfind("probe.scn:2: ad rewarded reward: no rewarded advert is shown", 0), 0u) << r.message;

    auto advert = engine.ads.create_interstitial("unit");
    bool loaded = false;
    advert->on_loaded = [&] { loaded = true; };
    advert->request();
    r = play("ad interstitial load\nexpect ads.interstitial.requests == 0\nframes 1\nad interstitial load\n");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "probe.scn:4: ad interstitial load: no interstitial advert is loading");
}

TEST_F(ScenarioRun, StartOpensAScreenNowAndAFailedLoadEndsTheRunWithStatus2) {
    engine::EngineConfig config = test::quiet_config();
    config.content_dir = NH_SOURCE_DIR "/tests/app/fixtures/broken_content";
    // A second engine is needed because the directory that screens are loaded from is part of the
    // configuration it is built with.
    engine::Engine broken(config);
    std::string error;
    ASSERT_TRUE(broken.open_scene_file(NH_SOURCE_DIR "/tests/app/fixtures/probe_scene.json", &error)) << error;

    app::ParsedScenario p = app::parse_scenario("press elsewhere\nframes 1\n", "broken.scn");
    ASSERT_TRUE(p.ok()) << p.error;
    app::RunResult r = app::run_scenario(broken, p.scenario, {.fps = 60, .first_screen = ""});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.message.find("broken.scn:2: "), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("colour"), std::string::npos) << r.message;

    p = app::parse_scenario("start avascene\n", "broken.scn");
    r = app::run_scenario(broken, p.scenario, {.fps = 60, .first_screen = ""});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.message.rfind("broken.scn:1: ", 0), 0u) << r.message;
    EXPECT_NE(r.message.find("colour"), std::string::npos) << r.message;
}

TEST_F(ScenarioRun, TheFirstScreenIsTheScenariosStartOrTheDefault) {
    app::ParsedScenario p = app::parse_scenario("seed 5\nplatform android\nexpect screen avascene\n", "first.scn");
    ASSERT_TRUE(p.ok()) << p.error;
    app::RunResult r = app::run_scenario(engine, p.scenario, {.fps = 60, .first_screen = "avascene"});
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_TRUE(engine.input.is_android());
    EXPECT_EQ(trace_lines(R"("event":"load","screen":"avascene")").size(), 1u);

    // A start before any time passes is the first screen: the default one never opens.
    trace.str("");
    p = app::parse_scenario("set ontrigger.mitmespaev 6\nstart voitnud\nframes 1\nstart avascene\n", "first.scn");
    ASSERT_TRUE(p.ok()) << p.error;
    r = app::run_scenario(engine, p.scenario, {.fps = 60, .first_screen = "countdown"});
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(trace_lines(R"("event":"load")"),
              (std::vector<std::string>{R"({"t":0.000,"frame":0,"event":"load","screen":"voitnud"})",
                                        R"({"t":0.017,"frame":1,"event":"load","screen":"avascene"})"}));
}

// A component's field written by name reaches the engine's modules as its setter would: the
// physics world looks at the collider again and the ray meets the grown sphere.
TEST_F(ScenarioRun, SetWritesAComponentsFieldAsItsSetterWould) {
    std::string error;
    ASSERT_TRUE(engine.open_scene_text(R"({"objects": [
      {"name": "ball", "components": [{"type": "SphereCollider", "radius": 0.5}]}]})",
                                       "ball", &error))
        << error;
    // Casts a ray straight down from y = 10. The ball is centred on the origin, so the height of
    // the hit equals its radius. A miss gives -1, which cannot be taken for either expected
    // radius.
    auto top = [&] {
        engine::RaycastHit hit;
        return engine::raycast(*engine.scene(), engine::Vec3(0, 10, 0), engine::Vec3(0, -1, 0), 20.0f, hit)
                   ? hit.point.y
                   : -1.0f;
    };
    // A few frames run before each measurement, here and after the set, so that the physics world
    // has taken in the collider's current size.
    ASSERT_EQ(play("frames 5\n").status, 0);
    EXPECT_NEAR(top(), 0.5f, 1e-3f);
    app::RunResult r = play("set SphereCollider#radius 2\nframes 5\n");
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_NEAR(top(), 2.0f, 1e-3f);
}

}  // namespace
