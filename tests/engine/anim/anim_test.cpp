// Animator: parameters, transitions on triggers, bools, ints and exit time, and refusing a
// machine that names what does not exist.

#include <string>

#include "engine/anim/anim_components.h"
#include "engine/anim/animator.h"
#include "support/engine_fixture.h"

namespace {

class AnimatorTest : public test::EngineFixture {
protected:
    // A scene with one object "a" carrying an Animator made of the given JSON fields.
    engine::Animator& animator(const std::string& fields) {
        // The fields are pasted after a comma inside the component's braces, so pass at least one
        // "name": value pair and no outer braces. Each call loads a whole scene; use the reference
        // it returns, not one from an earlier call.
        load(R"({"objects": [{"name": "a", "components": [{"type": "Animator", )" + fields + "}]}]}");
        return *object("a").get_component<engine::Animator>();
    }

    std::string error_of(const std::string& fields) {
        std::string error;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns a string. If the scene opens after all, the failure is
        // recorded and the text is returned as it stands.
        EXPECT_FALSE(engine.open_scene_text(
            R"({"objects": [{"name": "a", "components": [{"type": "Animator", )" + fields + "}]}]}", "bad.json",
            &error));
        return error;
    }
};

TEST_F(AnimatorTest, TriggerLeadsIntoItsStateOnceAndIsConsumed) {
    // The same trigger leads in and out of karuloob, so a trigger that was not used up would send
    // the machine back to idle on the next frame.
    engine::Animator& a = animator(R"(
        "parameters": [{"name": "loob", "type": "trigger"}],
        "states": [{"name": "idle", "tag": "calm"}, {"name": "karuloob", "tag": "strike"}],
        "transitions": [
          {"from": "any", "to": "karuloob", "conditions": [{"parameter": "loob", "mode": "if"}]},
          {"from": "karuloob", "to": "idle", "conditions": [{"parameter": "loob", "mode": "if"}]}])");
    frames(3);
    EXPECT_TRUE(a.is_current_state("idle")) << "the first state is the default";
    EXPECT_EQ(a.current_state_tag(), "calm");

    a.set_trigger("loob");
    frames(1);
    EXPECT_EQ(a.current_state_name(), "karuloob");
    EXPECT_EQ(a.current_state_tag(), "strike");
    // Checked after every single frame: a machine bouncing between the two states would be back in
    // karuloob on every second one, and a single check at the end could miss it.
    for (int i = 0; i < 4; ++i) {
        frames(1);
        EXPECT_EQ(a.current_state_name(), "karuloob") << "the trigger was used up by the first transition";
    }

    // Set and reset before any frame runs, so the transition back to idle never sees it.
    a.set_trigger("loob");
    a.reset_trigger("loob");
    frames(2);
    EXPECT_EQ(a.current_state_name(), "karuloob") << "a reset trigger fires nothing";
    a.set_trigger("loob");
    frames(1);
    EXPECT_EQ(a.current_state_name(), "idle");
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheFractionOfTheStateLength) {
    // An exit time is a fraction of the state's length: "open" leaves after 1 * 0.5 = 0.5 s, and
    // "opened", which gives no length, after 0.5 * 1 = 0.5 s.
    engine::Animator& a = animator(R"(
        "states": [{"name": "open", "length": 0.5}, {"name": "opened"}, {"name": "closing", "length": 2}],
        "transitions": [{"from": "open", "to": "opened", "exit_time": 1},
                        {"from": "opened", "to": "closing", "exit_time": 0.5}])");
    seconds(0.4);
    EXPECT_EQ(a.current_state_name(), "open");
    seconds(0.2);
    EXPECT_EQ(a.current_state_name(), "opened") << "0.5 s state, exit at its end";
    // State time starts again on entry: 0.6 s have run and the change came at about 0.5 s, which
    // leaves some 0.1 s.
    EXPECT_LT(a.state_time(), 0.15);

    a.set_enabled(false);
    // If these 2 s counted, the 0.5 s exit would be long past and the next state would follow as
    // soon as the animator was switched on.
    seconds(2);
    EXPECT_EQ(a.current_state_name(), "opened") << "a switched-off animator stands still";
    a.set_enabled(true);
    seconds(0.3);
    EXPECT_EQ(a.current_state_name(), "opened") << "0.4 s of the half of its 1 s default length";
    // 0.1 + 0.3 + 0.2 makes about 0.6 s in this state, past its 0.5 s exit.
    seconds(0.2);
    EXPECT_EQ(a.current_state_name(), "closing");
}

TEST_F(AnimatorTest, BoolAndIntConditions) {
    struct Case {
        const char* condition;
        bool seisab;
        int step;
        bool fires;
        // The defaults must leave the condition unmet, or the machine would move before the test
        // writes anything. Hence "true" for the ifnot rows, 7 for less (the usual -1 is below 2)
        // and 2 for notequal.
        const char* seisab_default = "false";
        int step_default = -1;
    };
    // Each mode has one row that fires and one that does not. For greater and less the second row
    // uses the limit 2 itself, so both comparisons are strict.
    const Case cases[] = {
        {R"({"parameter": "seisab", "mode": "if"})", true, 0, true},
        {R"({"parameter": "seisab", "mode": "if"})", false, 0, false},
        {R"({"parameter": "seisab", "mode": "ifnot"})", false, 0, true, "true"},
        {R"({"parameter": "seisab", "mode": "ifnot"})", true, 0, false, "true"},
        {R"({"parameter": "step", "mode": "equals", "value": 2})", false, 2, true},
        {R"({"parameter": "step", "mode": "equals", "value": 2})", false, 3, false},
        {R"({"parameter": "step", "mode": "greater", "value": 2})", false, 3, true},
        {R"({"parameter": "step", "mode": "greater", "value": 2})", false, 2, false},
        {R"({"parameter": "step", "mode": "less", "value": 2})", false, 1, true, "false", 7},
        {R"({"parameter": "step", "mode": "less", "value": 2})", false, 2, false, "false", 7},
        {R"({"parameter": "step", "mode": "notequal", "value": 2})", false, 5, true, "false", 2},
        {R"({"parameter": "step", "mode": "notequal", "value": 2})", false, 2, false, "false", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " seisab=" + std::to_string(c.seisab) + " step=" + std::to_string(c.step));
        // The transition has no exit time, so the condition alone decides when it fires.
        engine::Animator& a = animator(std::string(R"(
            "parameters": [{"name": "seisab", "type": "bool", "default": )") + c.seisab_default + R"(},
                           {"name": "step", "type": "int", "default": )" + std::to_string(c.step_default) + R"(}],
            "states": [{"name": "walk"}, {"name": "wave"}],
            "transitions": [{"from": "walk", "to": "wave", "conditions": [)" + c.condition + "]}]");
        // Staying in "walk" on the defaults proves that a later change comes from the values
        // written below.
        frames(2);
        ASSERT_EQ(a.current_state_name(), "walk") << "neither default satisfies the condition";
        // Both parameters are written in every row, although the condition reads just one of them.
        a.set_bool("seisab", c.seisab);
        a.set_integer("step", c.step);
        // Writes can be read back at once; only the transition needs a frame.
        EXPECT_EQ(a.get_bool("seisab"), c.seisab);
        EXPECT_EQ(a.get_integer("step"), c.step);
        frames(1);
        EXPECT_EQ(a.is_current_state("wave"), c.fires);
    }
}

TEST_F(AnimatorTest, AllConditionsAndTheExitTimeMustHold) {
    engine::Animator& a = animator(R"(
        "parameters": [{"name": "go", "type": "trigger"}, {"name": "ready", "type": "bool", "default": false}],
        "states": [{"name": "a", "length": 1}, {"name": "b"}],
        "transitions": [{"from": "a", "to": "b", "exit_time": 0.5,
                         "conditions": [{"parameter": "go", "mode": "if"}, {"parameter": "ready", "mode": "if"}]}])");
    a.set_trigger("go");
    // The exit point, 0.5 * 1 = 0.5 s, is passed here with the trigger set, so ready is all that
    // holds the transition back. An attempt that fails must not use up the trigger.
    seconds(1);
    EXPECT_EQ(a.current_state_name(), "a") << "ready is still false";
    a.set_bool("ready", true);
    // The exit time is a minimum and not a moment: at 1 s the state is well past 0.5 s and may
    // still leave on the first frame where everything holds.
    frames(1);
    EXPECT_EQ(a.current_state_name(), "b") << "the trigger stayed set until used";
}

TEST_F(AnimatorTest, UnknownParameterIsLoggedOnceAndIgnored) {
    engine::Animator& a = animator(R"("parameters": [{"name": "seisab", "type": "bool", "default": true}],
                                      "states": [{"name": "idle"}])");
    // Three uses of the unknown name follow, two writes and a read, and together they may log just
    // one line.
    a.set_trigger("nope");
    a.set_trigger("nope");
    // Reading an unknown bool gives false.
    EXPECT_FALSE(a.get_bool("nope"));
    a.set_integer("seisab", 3);
    EXPECT_TRUE(a.get_bool("seisab")) << "an int write does not reach a bool";
    int lines = 0;
    // Each comparison adds 1 for a line that holds the quoted name and 0 for any other.
    for (const std::string& l : engine.log.lines()) lines += l.find("\"nope\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(engine.log.contains(R"(anim: no parameter "nope" on "a"; ignored)"));
    EXPECT_TRUE(engine.log.contains(R"(anim: parameter "seisab" on "a" is a bool, not an int; ignored)"));
}

TEST_F(AnimatorTest, FieldsLoadWhateverTheirOrderInTheFile) {
    // The transitions name states and a parameter that appear further down, so those names cannot
    // be resolved while this field is being read.
    engine::Animator& a = animator(R"(
        "transitions": [{"from": "x", "to": "y", "conditions": [{"parameter": "p", "mode": "if"}]}],
        "states": [{"name": "x"}, {"name": "y"}],
        "parameters": [{"name": "p", "type": "trigger"}])");
    a.set_trigger("p");
    frames(1);
    EXPECT_EQ(a.current_state_name(), "y");
}

TEST_F(AnimatorTest, RefusesAMachineThatNamesWhatDoesNotExist) {
    // The start shared by every message: scene, object and component, up to the name of the field
    // at fault.
    const std::string where = R"(scene "bad.json", object "a", component Animator, field )";
    // Valid parameters and states, ending in a comma so that a row can append its transitions. The
    // last four rows leave it out because their fault lies in the states or parameters themselves.
    const std::string machine = R"("parameters": [{"name": "loob", "type": "trigger"}, {"name": "n", "type": "int"}],
                                   "states": [{"name": "idle"}, {"name": "karuloob"}], )";
    struct Case {
        std::string fields;
        std::string message;
    };
    // Items and conditions are counted from 0. The third row puts a valid transition first, so its
    // fault is reported as item 1; it also shows that "any" is accepted as a source without being
    // a state.
    const Case cases[] = {
        {machine + R"("transitions": [{"from": "idle", "to": "run", "exit_time": 1}])",
         where + R"("transitions": item 0: no state named "run"; states: idle, karuloob)"},
        {machine + R"("transitions": [{"from": "walk", "to": "idle", "exit_time": 1}])",
         where + R"("transitions": item 0: no state named "walk"; states: idle, karuloob)"},
        {machine + R"("transitions": [{"from": "any", "to": "idle", "exit_time": 1},
                                      {"from": "any", "to": "karuloob", "conditions": [{"parameter": "lob", "mode": "if"}]}])",
         where + R"("transitions": item 1: condition 0: no parameter named "lob"; parameters: loob, n)"},
        {machine + R"("transitions": [{"from": "any", "to": "idle", "conditions": [{"parameter": "loob", "mode": "equals", "value": 1}]}])",
         where + R"("transitions": item 0: condition 0: mode "equals" does not apply to the trigger "loob")"},
        {machine + R"("transitions": [{"from": "any", "to": "idle", "conditions": [{"parameter": "n", "mode": "greater"}]}])",
         where + R"("transitions": item 0: condition 0: missing "value" for the int "n")"},
        {machine + R"("transitions": [{"from": "idle", "to": "karuloob"}])",
         where + R"("transitions": item 0: a transition needs conditions or an exit_time)"},
        {R"("states": [{"name": "idle"}, {"name": "idle"}])", where + R"("states": item 1: the state "idle" is named twice)"},
        {R"("parameters": [{"name": "x", "type": "float"}])",
         where + R"("parameters": item 0: "type": expected trigger, bool or int, found the text "float")"},
        {R"("states": [{"name": "idle", "length": -1}])",
         where + R"("states": item 0: "length": expected seconds (0 or more), found the number -1)"},
        {R"("states": {"name": "idle"})", where + R"("states": expected a list, found an object)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::string error = error_of(c.fields);
        // Only the start of the error is compared, so text after the expected message is allowed;
        // a mismatch prints the whole error.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    }
}

}  // namespace
