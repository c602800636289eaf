// Scene files: wiring of fields and references, and refusing bad files with a precise message.

#include "engine/core/scene.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "tests/engine/core/probe.h"

namespace {

using test::Probe;

// Registering Probe in the constructor puts the component type in place before a test body runs,
// so the scene texts below can name "Probe" in their "type" keys.
class Loader : public test::EngineFixture {
protected:
    Loader() { test::register_probe(); }
    // The load must fail here, and the caller then judges the message. The scene is opened under
    // the name "bad.json", which is why the expected messages quote that name. EXPECT_FALSE does
    // not stop the test, so the text is returned even if a file was wrongly accepted.
    std::string error_of(const std::string& text) {
        std::string error;
        EXPECT_FALSE(engine.open_scene_text(text, "bad.json", &error));
        return error;
    }
};

TEST_F(Loader, WiresValuesAndReferencesByPathOrUniqueName) {
    load(R"({"objects": [
      // comments are allowed
      {"name": "Player", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
        {"name": "MainCamera", "position": [0, 0.7, 0]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "go", "components": [{"type": "Button"}]}]},
      {"name": "p", "components": [{"type": "Probe", "label": "x", "speed": 2.5, "count": 3, "flag": true,
        "offset": [1, 0, -1], "target": "Player/MainCamera", "targets": ["go", "Player", null]}]}
    ]})");
    Probe& p = *object("p").get_component<Probe>();
    EXPECT_EQ(p.label, "x");
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.count, 3);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.offset, engine::Vec3(1, 0, -1));
    // The file names the target by its path, while object() looks it up by its bare name.
    // Comparing addresses shows that both ways lead to the same object rather than to an equal
    // one.
    EXPECT_EQ(p.target.get(), &object("MainCamera"));
    ASSERT_EQ(p.targets.size(), 3u);
    EXPECT_EQ(p.targets[0].get(), &object("go"));
    // A null in the list keeps its place as an empty reference, which is why the size above is 3
    // and not 2.
    EXPECT_FALSE(p.targets[2]);
    engine::Vec3 camera = object("MainCamera").position();
    // The camera sits 0.7 above a player at (1, 2, 3). The player's yaw turns about y and so
    // leaves that offset alone, giving x = 1 and y = 2 + 0.7 = 2.7.
    EXPECT_NEAR(camera.x, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.y, 2.7f, 1e-5f);
    EXPECT_EQ(object("Player").tag, "Player");
    engine::Vec3 facing = object("Player").forward();
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f) << "yaw 90 faces +x";
}

TEST_F(Loader, WorldPoseComposesScaleThroughEveryParent) {
    load(R"({"objects": [
      {"name": "grand", "scale": [2, 2, 2], "children": [
        {"name": "parent", "children": [{"name": "child", "position": [1, 0, 0]}]}]}
    ]})");
    engine::Object& child = object("child");
    // Only the grandparent is scaled. The parent between them has no scale of its own, so the
    // child's x of 1 becomes 1 * 2 = 2 only if the scale is carried through both levels.
    EXPECT_NEAR(child.position().x, 2.0f, 1e-5f);
    child.set_position({3.0f, 0.0f, 0.0f});
    // Setting a world position has to undo the inherited scale: 3 / 2 = 1.5 in the parent's space.
    EXPECT_NEAR(child.local_position().x, 1.5f, 1e-5f);
    // Detaching rewrites the locals so that the world pose stays put. With no parent left, the
    // local scale has to take over the 2 that came from the grandparent.
    child.attach_to(nullptr);
    EXPECT_NEAR(child.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(child.local_scale().x, 2.0f, 1e-5f) << "detaching keeps the world scale";
}

TEST_F(Loader, ANameMayStandInSeveralPlacesWhereItsPathTellsThemApart) {
    load(R"({"objects": [
      {"name": "x", "children": [{"name": "n"}]},
      {"name": "y", "children": [{"name": "n"}]},
      {"name": "p", "components": [{"type": "Probe", "target": "y/n"}]}
    ]})");
    // Both objects are called "n", so the path is the only way to pick one. The result is checked
    // before use because the comparison below would also pass for two null pointers.
    engine::Object* n = engine.scene()->find_path("y/n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(object("p").get_component<Probe>()->target.get(), n);
    std::string ambiguous;
    // A bare name that fits several objects gives null rather than the first match, and the out
    // string lists the path of each candidate. The loader's message for an ambiguous target,
    // tested below, carries the same list.
    EXPECT_EQ(engine.scene()->find_named("n", &ambiguous), nullptr);
    EXPECT_EQ(ambiguous, "x/n, y/n");
}

TEST_F(Loader, RefusesABadFileSayingWhatAndWhere) {
    std::string nested = R"({"name": "deep"})";
    // Each pass wraps the text so far in one more parent, building the tree from the inside out.
    // With 20000 levels against a limit of 64, the loader has to refuse by depth instead of
    // following the nesting to its end.
    for (int i = 0; i < 20000; ++i) nested = R"({"name": "n", "children": [)" + nested + "]}";
    struct Case {
        std::string text;
        const char* message;
    };
    // Each message is a fragment that must appear in the error, so some cases leave out the scene
    // and object prefix. The numeric cases probe different limits: 3000000000 is above the 32-bit
    // maximum of 2147483647, and 18446744073709551615 does not even fit a signed 64-bit integer.
    // 1e300 is a valid double but too large for a float, so it is refused at its key, while 1e400
    // overflows a double and fails as JSON. List items count from 0, so the 3 in ["a", 3] is item
    // 1.
    const Case cases[] = {
        {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         R"(scene "bad.json", object "a", component "Nope": unknown component type)"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "sped": 1}]}]})",
         R"(scene "bad.json", object "a", component Probe, field "sped": unknown field)"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "enabled": "no"}]}]})",
         R"(scene "bad.json", object "a", component Probe, key "enabled": expected true or false, found the text "no")"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "speed": "fast"}]}]})",
         R"(scene "bad.json", object "a", component Probe, field "speed": expected a number, found the text "fast")"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "count": 1.5}]}]})",
         R"(field "count": expected a whole number, found the number 1.5)"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "target": "ghost"}]}]})",
         R"(scene "bad.json", object "a", component Probe, field "target": no object named "ghost")"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "targets": ["a", 3]}]}]})",
         R"(field "targets": item 1: expected an object path, found the number 3)"},
        {R"({"objects": [{"name": "b", "children": [{"name": "a"}, {"name": "a"}]}]})",
         R"(object "b/a": an object beside it has the same name)"},
        {R"({"objects": [{"name": "x", "children": [{"name": "n"}]}, {"name": "y", "children": [{"name": "n"}]},
            {"name": "p", "components": [{"type": "Probe", "target": "n"}]}]})",
         R"(field "target": the name "n" stands for several objects (x/n, y/n); write its path)"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "count": 3000000000}]}]})",
         R"(field "count": expected a whole number in 32 bits, found the number 3000000000)"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
         R"(field "count": expected a whole number in 32 bits)"},
        {R"({"objects": [{"name": "a", "position": [1e300, 0, 0]}]})",
         R"(object "a", key "position": expected a list of 3 numbers within a float's range, found the number 1e+300)"},
        {R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})", R"(scene "bad.json": not valid JSON)"},
        {R"({"settings": 5, "objects": []})", R"(scene "bad.json", settings: expected an object, found the number 5)"},
        {R"({"settings": {"fog": 0.1}, "objects": []})",
         R"(scene "bad.json", settings: unknown key "fog"; expected ambient, fog_color or fog_density)"},
        {R"({"settings": {"fog_density": -0.5}, "objects": []})",
         R"(scene "bad.json", settings, "fog_density": expected a number of 0 or more)"},
        {R"({"settings": {"fog_density": 1e300}, "objects": []})",
         R"(scene "bad.json", settings, "fog_density": expected a number of 0 or more within a float's range)"},
        {R"({"settings": {"fog_color": [0, 0]}, "objects": []})",
         R"(scene "bad.json", settings, "fog_color": expected a list of 3 numbers)"},
        {R"({"objects": [)" + nested + "]}",
         R"(key "children": objects nested deeper than 64 levels; a screen's tree is flatter)"},
        {R"({"objects": [{"name": "a", "position": [1, 2]}]})",
         R"(object "a", key "position": expected a list of 3 numbers, found a list of 2)"},
        {R"({"objects": [{"name": "a", "colour": 1}]})", R"(object "a", key "colour": unknown key)"},
        {R"({"objects": [{"tag": "x"}]})", R"(scene "bad.json": an object without a "name")"},
        {R"({"objects": [{"name": "a"}])", R"(scene "bad.json": not valid JSON)"},
        {R"({"things": []})", R"(scene "bad.json": unknown key "things")"},
    };
    for (const Case& c : cases) {
        // The deeply nested case is over half a million characters long, so the trace shows only
        // the start of each text.
        SCOPED_TRACE(c.text.substr(0, 200));
        std::string error = error_of(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The cases share one engine, so this is checked after each of them: a refusal late in
        // loading, such as a target that names no object, must not leave a scene behind.
        EXPECT_EQ(engine.scene(), nullptr) << "nothing half-wired is left";
    }
}

TEST_F(Loader, InstantiateCopiesAnObjectWithReferencesIntoTheCopy) {
    load(R"({"objects": [
      {"name": "template", "active": false, "components": [{"type": "Probe", "label": "t", "target": "template/leg"}],
       "children": [{"name": "leg"}]},
      {"name": "elsewhere"}
    ]})");
    // Clearing the journal before the copy is made means the check below covers instantiate as
    // well as set_active. An inactive copy that woke too early would add entries.
    test::journal().clear();
    engine::Object& source = object("template");
    engine::Object* copy = engine::instantiate(*engine.scene(), source);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->active_self()) << "a copy of an inactive template starts inactive";
    copy->set_active(true);
    // The first activation runs awake and then on_enable, once each, and nothing from the template
    // itself is recorded.
    EXPECT_EQ(test::journal(), (std::vector<std::string>{"t.awake", "t.on_enable"}));
    Probe& p = *copy->get_component<Probe>();
    ASSERT_EQ(copy->children().size(), 1u);
    // The template's target is its own child "leg". In the copy that reference has to point at the
    // copied child, otherwise the copy would go on using the template's leg.
    EXPECT_EQ(p.target.get(), copy->children()[0]);
    EXPECT_NE(p.target.get(), &object("leg"));
}

// A file loaded again is parsed once for the process; what it loads must still follow its text,
// and a scene's copies must not depend on the parsed file staying among those kept.
TEST_F(Loader, AFileLoadedAgainFollowsItsTextAndItsCopiesOutliveTheParsedFilesKept) {
    // The label is the only part that varies. "first" and "fresh" have five letters each, so those
    // two texts are equally long and differ only in content; a lookup that compared lengths alone
    // would hand back the old label.
    auto text = [](const std::string& label) {
        return R"({"objects": [{"name": "template", "components": [{"type": "Probe", "label": ")" + label +
               R"("}]}]})";
    };
    load(text("first"));
    load(text("first"));  // the same file again: the same objects
    EXPECT_EQ(object("template").get_component<Probe>()->label, "first");
    load(text("fresh"));  // edited, to the same length
    EXPECT_EQ(object("template").get_component<Probe>()->label, "fresh");

    load(text("kept"));
    // A second engine in the same process loads 40 different texts while the first keeps its scene
    // open. Each label has its own number, so none of these texts repeats an earlier one.
    engine::Engine other(test::quiet_config());
    for (int i = 0; i < 40; ++i) {
        std::string error;
        ASSERT_TRUE(other.open_scene_text(text("other " + std::to_string(i)), "other", &error)) << error;
    }
    // The copy is made only after all those loads, so it has to get its label from something that
    // the scene still holds.
    engine::Object* copy = engine::instantiate(*engine.scene(), object("template"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_component<Probe>()->label, "kept");
}

}  // namespace
