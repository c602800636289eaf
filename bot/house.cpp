#include "bot/house.h"

namespace bot::house {

const char* item_object(Item item) {
    switch (item) {
        case Item::key:
            return "voti";
        case Item::flashlight:
            return "taskulamp";
        case Item::hammer:
            return "haamer";
        case Item::none:
            break;
    }
    return "";
}

int level_of(float y) {
    // Halfway between the floors, measured from a pivot or a point on the floor alike.
    if (y < 4.4f) return 0;
    if (y < 7.2f) return 1;
    return 2;
}

const char* level_name(int level) {
    static constexpr const char* names[] = {"Basement", "Main floor", "Upper floor"};
    return level >= 0 && level < 3 ? names[level] : "?";
}

namespace {

struct Room {
    int level;
    float x0, x1, z0, z1;
    const char* name;
};

// The rooms of each level between their walls (tools/house/gen_house.py lays them out); the
// first that holds a point names it. The stairs come first, as they cross the levels.
constexpr Room rooms[] = {
    {0, 16.4f, 20.6f, -15.2f, -13.7f, "Basement stairs"},
    {1, 16.4f, 20.6f, -15.2f, -13.7f, "Basement stairs"},
    {1, 6.8f, 10.9f, -15.2f, -13.7f, "Upper stairs"},
    {2, 6.8f, 10.9f, -15.2f, -13.7f, "Upper stairs"},
    {0, 15.0f, 26.3f, -21.0f, -13.7f, "Stair room"},
    {0, 15.0f, 26.3f, -25.3f, -21.0f, "Boiler room"},
    {1, 4.7f, 19.5f, -17.1f, -13.7f, "Hall"},
    {1, 4.7f, 12.2f, -20.8f, -17.1f, "Bedroom 1"},
    {1, 4.7f, 12.2f, -25.3f, -20.8f, "Study"},
    {1, 12.2f, 19.5f, -25.3f, -17.1f, "Living room"},
    {1, 19.5f, 26.3f, -21.2f, -13.7f, "Dining hall"},
    {1, 19.5f, 26.3f, -25.3f, -21.2f, "Kitchen"},
    {2, 4.7f, 17.5f, -17.3f, -13.7f, "Upper hall"},
    {2, 4.7f, 6.7f, -23.7f, -17.3f, "Bath"},
    {2, 6.7f, 12.1f, -23.7f, -17.3f, "Bedroom 2"},
    {2, 12.1f, 17.5f, -23.7f, -17.3f, "Playroom"},
};

}  // namespace

std::string room_of(engine::Vec3 p) {
    const int level = level_of(p.y);
    for (const Room& r : rooms)
        if (r.level == level && p.x >= r.x0 && p.x < r.x1 && p.z >= r.z0 && p.z < r.z1) return r.name;
    return "Outside";
}

}  // namespace bot::house
