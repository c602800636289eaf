/*
 * Holds three tables of ten positions and puts one item at a drawn entry of each. awake draws the
 * three numbers, the spot functions turn a number into a position, and place moves the item or
 * logs that its reference is empty. The tables, the clamp in spot_of and the bounds of the draw
 * all rely on the same count of ten.
 */
#include "game/house/spawner.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace game {

namespace {

using engine::Vec3;

// Entry i holds spot i + 1, so reordering a table changes which place a spot number means.
constexpr Vec3 key_spots[10] = {{23.029f, 6.118f, -24.9f},   {18.661f, 5.401f, -25.114f}, {17.838f, 5.401f, -25.114f},
                                {12.609f, 5.401f, -25.114f}, {13.218f, 6.047f, -22.74f},  {11.417f, 6.2f, -21.18f},
                                {21.926f, 3.654f, -18.42f},  {24.565f, 3.56f, -24.9f},    {14.085f, 7.989f, -18.38f},
                                {6.958f, 5.379f, -21.9f}};

constexpr Vec3 hammer_spots[10] = {
    {11.249f, 5.903f, -21.079f}, {11.082f, 8.049f, -23.488f}, {14.172f, 5.545f, -20.143f}, {16.825f, 5.495f, -20.143f},
    {24.952f, 6.31f, -24.468f},  {20.984f, 5.779f, -24.854f}, {16.2f, 3.7f, -24.994f},     {16.014f, 2.95f, -21.8f},
    {15.637f, 3.531f, -19.385f}, {22.152f, 3.759f, -18.731f}};

// Spot 5 lies at 2.880013, not 2.88.
constexpr Vec3 flashlight_spots[10] = {{14.757f, 5.469f, -24.943f},    {12.903f, 6.192f, -21.342f},
                                       {20.664f, 6.326f, -21.555f},    {26.024f, 5.439f, -21.555f},
                                       {25.113f, 2.880013f, -22.707f}, {19.146f, 2.902f, -21.534f},
                                       {19.146f, 3.577f, -20.564f},    {16.699f, 3.049f, -14.798f},
                                       {15.937f, 8.048f, -21.196f},    {13.135f, 8.048f, -21.147f}};

// Spots count from 1 and the array from 0: n = 1 reads index 0 and n = 10 index 9. Numbers outside
// that range take the nearest end, so 0 reads index 0 and 11 reads index 9.
Vec3 spot_of(const Vec3 (&spots)[10], int n) { return spots[n < 1 ? 0 : n > 10 ? 9 : n - 1]; }

void place(const engine::Ref<engine::Object>& item, Vec3 at, const char* field, const engine::Object& self) {
    engine::Object* o = item.get();
    // A missing item is logged and skipped, so the other items are still placed.
    if (!o) {
        engine::log("spawner: \"" + self.path() + "\" has no " + field + "; that item stays where it is");
        return;
    }
    o->set_position(at);
}

}  // namespace

void spawner::fields(engine::Fields<spawner>& f) {
    f.field("votmekoht", &spawner::votmekoht)
        .field("haamrikoht", &spawner::haamrikoht)
        .field("pohivoti", &spawner::pohivoti)
        .field("haamer", &spawner::haamer)
        .field("taskulamp", &spawner::taskulamp)
        .field("lambikoht", &spawner::lambikoht);
}

Vec3 spawner::key_spot(int n) { return spot_of(key_spots, n); }
Vec3 spawner::hammer_spot(int n) { return spot_of(hammer_spots, n); }
Vec3 spawner::flashlight_spot(int n) { return spot_of(flashlight_spots, n); }

void spawner::awake() {
    engine::Random& random = engine::random();
    // The upper bound 11 is excluded. The order of these draws decides which item gets which
    // number from the generator, so swapping them changes the layout for the same random sequence.
    votmekoht = static_cast<float>(random.range_int(1, 11));
    haamrikoht = static_cast<float>(random.range_int(1, 11));
    lambikoht = static_cast<float>(random.range_int(1, 11));
    place(pohivoti, key_spot(static_cast<int>(votmekoht)), "pohivoti", object());
    place(haamer, hammer_spot(static_cast<int>(haamrikoht)), "haamer", object());
    place(taskulamp, flashlight_spot(static_cast<int>(lambikoht)), "taskulamp", object());
}

}  // namespace game
