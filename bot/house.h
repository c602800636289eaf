#pragma once
// What the built-in player knows of the house, as a player who has been there before knows
// it: the names of the things it sees (the items, the bear, the beams, the buttons that show
// on screen), where to stand to work the door, the stick, the light switch and each hiding
// place, and which button each of them offers. None of it is read from the game's scripts;
// a test checks every stand point against the house itself.

#include <array>
#include <string>

#include "engine/core/math.h"

namespace bot::house {

// Scene objects the bot looks at by name.
inline constexpr const char* player = "Player";
inline constexpr const char* bear = "karu";
inline constexpr const char* joystick = "leftController";
inline constexpr const char* look_area = "touchfield";
inline constexpr const char* stick_bar = "takistus";

// The three items, with the button that picks any of them up and the one that drops it.
enum class Item { none, key, flashlight, hammer };
inline constexpr std::array<Item, 3> items = {Item::key, Item::flashlight, Item::hammer};
const char* item_object(Item item);  // "voti", "taskulamp", "haamer"
inline constexpr const char* pick_up = "haameractive";
inline constexpr const char* drop = "asimaha";

// A place to stand and the button that shows there.
struct Stand {
    const char* what;
    engine::Vec3 at;     // on the floor
    const char* button;  // shown while standing there (and the condition holds)
};
inline constexpr Stand padlock{"padlock", {5.45f, 5.35f, -15.0f}, "lukkmaha"};
inline constexpr Stand stick{"stick", {5.4f, 5.35f, -15.3f}, "haamrigatoo"};
inline constexpr Stand light_switch{"light switch", {22.85f, 5.35f, -20.5f}, "tuledkustu"};
// Walking in here with the flashlight, the lights out, the stick out and the padlock off opens
// the door; the touch counts only as it begins, so the walk starts from `door_approach`.
inline constexpr engine::Vec3 door{5.45f, 5.35f, -15.0f};
inline constexpr engine::Vec3 door_approach{8.3f, 5.35f, -15.9f};
inline constexpr float door_reach = 2.2f;  // nearer than this to `door`, the door is touched

// Hiding places: where to stand to be offered the hiding button, and the button that brings
// the player out again.
struct Hide {
    Stand stand;
    const char* come_out;
};
inline constexpr std::array<Hide, 4> hides = {
    Hide{{"bed 1", {10.8f, 5.35f, -19.75f}, "voodialla"}, "voodialtvalja"},
    Hide{{"bed 2", {9.7f, 7.86f, -22.4f}, "voodialla"}, "voodialtvalja"},
    Hide{{"bed 3", {9.7f, 7.86f, -18.75f}, "voodialla"}, "voodialtvalja"},
    Hide{{"rusty box", {17.0f, 2.8f, -22.9f}, "roosteskastopen"}, "kastistvalja"},
};

// The places the bear walks its rounds between, in the order it takes them after the first:
// the upper floor, the basement, the kitchen, the upper floor again.
inline constexpr std::array<const char*, 3> bear_rounds = {"uleminekorrus", "kelder", "kook"};
// Where the bear stands as a night begins (its pivot), in the basement.
inline constexpr engine::Vec3 bear_start{24.5f, 4.3f, -17.2f};

// Places off the bear's rounds to stand aside in while it passes (on the floor).
inline constexpr std::array<engine::Vec3, 7> aside = {{
    {7.5f, 5.35f, -24.0f},    // the study
    {13.0f, 5.35f, -24.3f},   // the living room, south
    {10.5f, 7.86f, -20.4f},   // bedroom 2
    {14.5f, 7.86f, -22.6f},   // the playroom
    {5.6f, 7.86f, -20.0f},    // the bath
    {19.6f, 2.8f, -23.4f},    // the boiler room
    {24.8f, 2.8f, -23.0f},    // the boiler room, east
}};

// The laser beams, each a trigger box that shows its mesh while it is lit.
inline constexpr std::array<const char*, 4> beams = {"laser1_uks", "laser1_ruum", "laser2_koridor",
                                                     "laser2_magamistuba"};
// The names of the beams' burning sounds (each beam of the first kind has its own, the second
// kind shares one): unmuted while the player burns.
inline constexpr std::array<const char*, 2> burn_sounds = {"korbeb", "laser2korbeb"};

// The player's reach: a sphere round a point 0.2 below the player's pivot. A thing nearer its
// centre than `reach` offers its button.
inline constexpr float reach_below_pivot = 0.2f;
inline constexpr float reach = 1.4f;
// The player's pivot stands this far above the floor.
inline constexpr float pivot_height = 0.8f;

// The floors, by the height of their tops, and the level a height belongs to.
inline constexpr std::array<float, 3> floors = {2.80f, 5.35f, 7.86f};
int level_of(float y);  // 0 basement, 1 main floor, 2 upper floor
const char* level_name(int level);

// The room (or "Outside", or the stairs) that a point of the house lies in.
std::string room_of(engine::Vec3 p);

}  // namespace bot::house
