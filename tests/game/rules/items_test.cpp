// Carried items: picking up the key, the flashlight and the hammer (hand anchor, rotation,
// parent, colliders, body, light), dropping them (the bear sent unless it chases, the landing
// sound a second later), and nothing dropped while hiding.

#include <vector>

#include "rules_fixture.h"

namespace rules_test {
namespace {

// Drives the pick-up and drop of each carried item through the context buttons. A table row names
// the item's scene object, its asikatte number, its hand anchor and its colliders, so one loop
// body serves all three. A zone event makes the rules offer the button, a tap acts on it, and the
// results are read from the scene, the rules object and shared::ontrigger. Shared state is reset
// around a test, not between the scenes opened in a loop.
struct Item {
    const char* object;
    float asikatte;
    const char* anchor;
    std::vector<const char*> colliders;
};

const Item key{"voti", 1, "votikatte", {"voti"}};
const Item flashlight{"taskulamp", 2, "taskukatte", {"taskulamp"}};
const Item hammer{"haamer", 3, "kuhuliigub", {"haamer", "haamer2"}};

class RulesItems : public Rules {
protected:
    // One button serves all three items: the zone event decides which one the tap takes. Something
    // already carried means no offer, and press() then fails its shown check.
    void pick_up(const Item& item) {
        stay(item.object);
        press("haameractive");
    }
    // Gives the game time of the start, or -1 on timeout. A sound already playing counts as
    // started now, so stop it before waiting for another.
    double when_sound_starts(const char* name, double max_seconds) {
        run_until([&] { return sound(name).is_playing(); }, max_seconds);
        return sound(name).is_playing() ? now() : -1.0;
    }
};

TEST_F(RulesItems, PickingUpHangsTheItemAtItsHandAnchor) {
    for (const Item& item : {key, flashlight, hammer}) {
        SCOPED_TRACE(item.object);
        open({.groups = all});
        frames(30);                    // the items settle on the floor
        engine::Object& o = object(item.object);
        // Proves that the item does not already lie at the anchor's angle; otherwise the rotation
        // check after the pick-up would show nothing.
        ASSERT_GT(angle_between(o.rotation(), object(item.anchor).rotation()), 5.0f);
        pick_up(item);
        EXPECT_EQ(rules().asikatte, item.asikatte);
        EXPECT_TRUE(shared::ontrigger.onkaes);
        EXPECT_EQ(o.parent(), &camera()) << "hung under the parent of the rules object";
        EXPECT_TRUE(near(o.position(), object(item.anchor).position(), 1e-4f));
        EXPECT_LT(angle_between(o.rotation(), object(item.anchor).rotation()), 0.01f);
        for (const char* c : item.colliders) EXPECT_TRUE(collider(c).is_trigger()) << c;
        EXPECT_TRUE(body(item.object).is_kinematic());
        EXPECT_FALSE(active("haameractive"));
        EXPECT_TRUE(active("asimaha"));
        EXPECT_EQ(active("taskulambilight"), item.asikatte == 2) << "the light is on only while the flashlight is carried";

        // It goes where the player goes.
        Vec3 offset = o.position() - player().position();
        put_player({3, 1, 4});
        frames(3);
        EXPECT_TRUE(near(o.position() - player().position(), offset, 1e-4f));
    }
}

TEST_F(RulesItems, DroppingLetsTheItemFallAndSendsTheBearUnlessItChases) {
    struct Case {
        const Item* item;
        float kuhulahed;
        float misasi;                  // after the drop; it was 0
    };
    // With kuhulahed 4 the bear chases and misasi stays 0; in the other rows it becomes the item's
    // number, such as 2 for the flashlight.
    const Case cases[] = {{&key, 1, 1},        {&flashlight, 2, 2}, {&hammer, 3, 3},
                          {&key, 4, 0},        {&flashlight, 4, 0}, {&hammer, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item->object) + ", kuhulahed " + std::to_string(c.kuhulahed));
        shared::ontrigger.misasi = 0;
        open({.groups = all});
        pick_up(*c.item);
        // Higher up, so that the fall shows; then still for a few physics steps, as a carried
        // item that is let go keeps the velocity of its last move.
        put_player({0, 2, 0});
        frames(5);
        shared::enemychase.kuhulahed = c.kuhulahed;
        engine::Object& o = object(c.item->object);
        // Copied before the tap, because o's position changes as it falls. For the key the height
        // is 2 + 0.7 - 0.3 = 2.4, ample room above the floor at 0.
        Vec3 held = o.position();
        press("asimaha");
        EXPECT_EQ(shared::ontrigger.misasi, c.misasi);
        EXPECT_EQ(rules().asikatte, 0.0f);
        EXPECT_FALSE(shared::ontrigger.onkaes);
        EXPECT_EQ(o.parent(), nullptr);
        for (const char* col : c.item->colliders) EXPECT_FALSE(collider(col).is_trigger()) << col;
        EXPECT_FALSE(body(c.item->object).is_kinematic());
        EXPECT_FALSE(active("taskulambilight"));
        EXPECT_FALSE(active("asimaha"));
        frames(30);
        EXPECT_LT(o.position().y, held.y - 0.5f) << "it falls from where it was held";
    }
}

TEST_F(RulesItems, LandingSoundPlaysOneSecondAfterTheDrop) {
    for (bool picked_up_again : {false, true}) {
        SCOPED_TRACE(picked_up_again ? "picked up again at once" : "left on the floor");
        open({.groups = all});
        pick_up(hammer);
        press("asimaha");
        double dropped = now();
        // Taking the hammer up again must neither cancel nor delay the sound already due.
        if (picked_up_again) pick_up(hammer);
        double played = when_sound_starts("asikukup", 2.0);
        EXPECT_GE(played, dropped + 1.0 - 1e-6);
        // The sound can only start on a frame, so it may come up to 1/60 s late; 1e-6 absorbs
        // rounding.
        EXPECT_LE(played, dropped + 1.0 + 1.0 / 60.0 + 1e-6);
    }
}

TEST_F(RulesItems, QuickDropsEachPlayTheirSound) {
    open({.groups = all});
    pick_up(key);
    press("asimaha");
    pick_up(key);
    // With the pick-up's own frame this puts 30 frames between the two drop taps, so the second
    // drop comes before the first sound is due.
    frames(29);
    press("asimaha");                  // half a second after the first drop
    EXPECT_GT(when_sound_starts("asikukup", 1.0), 0.0);
    // Without this stop the first sound would still count as playing and the next wait would
    // succeed at once.
    sound("asikukup").stop();
    frames(1);
    EXPECT_GT(when_sound_starts("asikukup", 1.0), 0.0) << "the second drop's sound";
}

TEST_F(RulesItems, NothingIsDroppedWhileHiding) {
    open({.groups = all});
    pick_up(flashlight);
    ASSERT_TRUE(active("asimaha"));
    shared::ontrigger.peidab = true;
    shared::ontrigger.misasi = 0;
    frames(1);
    ASSERT_TRUE(active("asimaha")) << "hiding does not take the button away";
    press("asimaha");
    EXPECT_TRUE(shared::ontrigger.onkaes);
    EXPECT_EQ(rules().asikatte, 2.0f);
    EXPECT_EQ(object("taskulamp").parent(), &camera());
    EXPECT_TRUE(active("taskulambilight"));
    EXPECT_EQ(shared::ontrigger.misasi, 0.0f);
    // Waiting 1.5 s outlasts the one-second landing delay, so -1 means that no sound was
    // scheduled.
    EXPECT_EQ(when_sound_starts("asikukup", 1.5), -1.0);
}

}  // namespace
}  // namespace rules_test
