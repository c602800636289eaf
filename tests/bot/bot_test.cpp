// The built-in player: what it knows of the house holds in the house itself, a night it plays
// through the input alone ends in the escape when the bear is kept away, games depend only on
// their seed and difficulty (in this process or a worker), the balance adds up and survives the
// trip between processes, and the capture map marks where the captures were.
//
// Sections: the house | a night | whole games | the balance | the capture map.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include "app/scenario_runner.h"
#include "bot/bot.h"
#include "bot/game_run.h"
#include "bot/house.h"
#include "bot/nights.h"
#include "bot/report.h"
#include "engine/core/object.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"
#include "tools/house_map.h"
#include "tests/support/temp_file.h"

namespace {

using engine::Vec3;
namespace house = bot::house;
namespace shared = game::shared;

// The game screen after a frame, the beams switched off and the bear set down on the west lawn,
// outside the closed door, where it cannot reach the house nor be heard in it.
class HouseFixture : public test::EngineFixture {
protected:
    HouseFixture() {
        shared::reset_shared_state();
        engine.random.seed(3);
        std::string error;
        EXPECT_TRUE(engine.open_screen_now("mang", &error)) << error;
        frames(2);
    }
    ~HouseFixture() override { shared::reset_shared_state(); }

    void beams_off() {
        for (const char* beam : house::beams) object(beam).set_active(false);
    }
    void bear_outside() { app::place_object(object(house::bear), {-15.0f, 6.85f, -22.0f}, std::nullopt); }
    void stand(Vec3 floor_point) {
        app::place_object(object(house::player), floor_point + Vec3(0.0f, house::pivot_height, 0.0f), std::nullopt);
        frames(3);
    }
};

// ---- the house --------------------------------------------------------------------------------

TEST_F(HouseFixture, EveryStandOffersItsButtonAndCanBeWalkedTo) {
    beams_off();
    bear_outside();
    engine::NavWorld* nav = engine::find_nav_world(*engine.scene());
    ASSERT_NE(nav, nullptr);
    const Vec3 start = object(house::player).position();
    std::vector<Vec3> way;
    std::vector<house::Stand> stands = {house::light_switch};
    for (const house::Hide& h : house::hides) stands.push_back(h.stand);
    for (const house::Stand& s : stands) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(nav->find_path(start, s.at, way)) << "no way to it from where a night starts";
        stand(s.at);
        EXPECT_TRUE(bot::button_shown(engine, s.button));
    }
    // The padlock and the stick offer theirs only with the right item offered: their stands are
    // in reach of the door's box and of the stick's.
    for (const auto& [s, name] : {std::pair{house::padlock, "valisuks"}, {house::stick, house::stick_bar}}) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(nav->find_path(start, s.at, way));
        const Vec3 hands = s.at + Vec3(0.0f, house::pivot_height - house::reach_below_pivot, 0.0f);
        const engine::Object& o = object(name);
        const Vec3 half = o.get_component<engine::BoxCollider>()->size() * 0.5f;
        const Vec3 nearest = glm::clamp(hands, o.position() - half, o.position() + half);
        EXPECT_LT(glm::distance(hands, nearest), house::reach);
    }
    for (const Vec3& spot : house::aside) EXPECT_TRUE(nav->find_path(start, spot, way)) << spot.x << ", " << spot.z;
    // From the door's approach the hands are out of the door's reach, so that walking in from
    // there begins a touch; nearer the door than door_reach they may touch it already.
    const engine::Object& door = object("valisuks");
    const Vec3 half = door.get_component<engine::BoxCollider>()->size() * 0.5f;
    auto to_door = [&](Vec3 floor_point) {
        const Vec3 hands = floor_point + Vec3(0.0f, house::pivot_height - house::reach_below_pivot, 0.0f);
        return glm::distance(hands, glm::clamp(hands, door.position() - half, door.position() + half));
    };
    EXPECT_GT(to_door(house::door_approach), house::reach + 0.5f);
    EXPECT_GT(to_door(house::door + Vec3(house::door_reach, 0.0f, 0.0f)), house::reach);
}

TEST(BotHouse, RoomsNameThePointsOfEachLevel) {
    struct Case {
        Vec3 at;
        const char* room;
        int level;
    };
    for (const Case& c : {Case{{10.8f, 6.15f, -19.75f}, "Bedroom 1", 1}, Case{{22.5f, 6.15f, -23.0f}, "Kitchen", 1},
                          Case{{13.0f, 6.15f, -16.3f}, "Hall", 1}, Case{{23.0f, 6.15f, -18.0f}, "Dining hall", 1},
                          Case{{20.0f, 3.6f, -23.0f}, "Boiler room", 0}, Case{{22.0f, 3.6f, -16.6f}, "Stair room", 0},
                          Case{{14.5f, 8.66f, -20.0f}, "Playroom", 2}, Case{{9.0f, 8.66f, -15.5f}, "Upper hall", 2},
                          Case{{18.5f, 4.6f, -14.4f}, "Basement stairs", 1},
                          Case{{-10.0f, 6.15f, -20.0f}, "Outside", 1}}) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(house::room_of(c.at), c.room);
        EXPECT_EQ(house::level_of(c.at.y), c.level);
    }
}

// ---- a night ----------------------------------------------------------------------------------

TEST_F(HouseFixture, ANightWithTheBearKeptAwayEndsInTheEscape) {
    // The beams stay: the player waits for them to go dark. Only the bear is kept out.
    bear_outside();
    bot::Bot player(2);
    int frames_played = 0;
    while (engine.screen() == "mang" && frames_played < 400 * 60) {
        player.before_frame(engine);
        engine.run_frame(1.0 / 60.0);
        player.after_frame(engine);
        ++frames_played;
        if (engine.screen() == "mang" && frames_played % 30 == 0 && object(house::joystick).is_active()) bear_outside();
    }
    EXPECT_EQ(engine.screen(), "voitnud") << "after " << frames_played / 60 << " s";
    // The door opened because the padlock, the stick and the lights were dealt with and the
    // flashlight was in hand: the escape began, and the stick was knocked out on the way.
    const auto& lines = engine.log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ukslahti"), lines.end());
    EXPECT_EQ(engine.prefs.find("kaspulkees").value_or(engine::Prefs::Value(0)), engine::Prefs::Value(0))
        << "the escape's reset stores 0 again";
}

// ---- whole games ------------------------------------------------------------------------------

TEST(BotGames, AGameDependsOnlyOnItsSeedAndDifficultyInThisProcessOrAWorker) {
    game::register_all(engine::registry());
    bot::NightsOptions options;
    options.games = 4;
    options.seed = 11;
    options.base.give_up_seconds = 60.0;  // short games: the first night or two
    const std::vector<bot::GameOptions> games = bot::games_of(options);
    ASSERT_EQ(games.size(), 4u);
    // Without a difficulty every seed meets each difficulty in turn.
    EXPECT_EQ(games[0].seed, 11u);
    EXPECT_EQ(games[2].seed, 11u);
    EXPECT_EQ(games[3].seed, 12u);
    EXPECT_EQ(games[0].difficulty, 1);
    EXPECT_EQ(games[1].difficulty, 2);
    EXPECT_EQ(games[3].difficulty, 1);

    const std::vector<bot::GameRecord> here = bot::play_games(games, 1, false);
    const std::vector<bot::GameRecord> workers = bot::play_games(games, 3, false);
    ASSERT_EQ(here.size(), workers.size());
    for (std::size_t i = 0; i < here.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bot::to_json(here[i]), bot::to_json(workers[i]));
        EXPECT_TRUE(here[i].error.empty()) << here[i].error;
        EXPECT_TRUE(here[i].stalled || here[i].escaped || here[i].game_over);
        if (here[i].stalled) {
            EXPECT_GE(here[i].seconds, 60.0);
        }
    }
}

// ---- the balance ------------------------------------------------------------------------------

bot::NightRecord night(bot::NightRecord::End end, double seconds, Vec3 at = Vec3(0.0f)) {
    bot::NightRecord n;
    n.end = end;
    n.seconds = seconds;
    n.caught_at = at;
    n.hides = 2;
    n.burns = 1;
    return n;
}

TEST(BotBalance, AddsUpTheGamesAndSurvivesTheWayBetweenProcesses) {
    using End = bot::NightRecord::End;
    const Vec3 hall{13.0f, 6.15f, -16.3f}, kitchen{22.5f, 6.15f, -23.0f};
    std::vector<bot::GameRecord> games(3);
    games[0] = {1, 1, {night(End::escape, 80.0)}, true, false, false, 0, 1, 90.0, ""};
    games[1] = {2, 3, {night(End::capture, 20.0, hall), night(End::capture, 40.0, hall), night(End::escape, 100.0)},
                true, false, false, 0, 3, 200.0, ""};
    games[2] = {3, 3, {night(End::capture, 30.0, kitchen)}, false, true, false, 1, 2, 50.0, ""};
    const bot::Balance b = bot::balance_of(games);
    EXPECT_EQ(b.games, 3);
    EXPECT_EQ(b.escapes, 2);
    EXPECT_EQ(b.captures, 3);
    EXPECT_EQ(b.game_overs, 1);
    EXPECT_EQ(b.nights, 5);
    EXPECT_DOUBLE_EQ(b.nights_per_game, 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(b.median_night_seconds, 40.0);
    EXPECT_DOUBLE_EQ(b.first_night_escapes, 1.0 / 3.0);
    EXPECT_EQ(b.rewarded_adverts, 1);
    EXPECT_EQ(b.interstitial_adverts, 6);
    ASSERT_EQ(b.places.size(), 2u);
    EXPECT_EQ(b.places[0].room, "Hall");
    EXPECT_EQ(b.places[0].captures, 2);
    EXPECT_EQ(b.places[1].room, "Kitchen");

    const nlohmann::json j = bot::balance_json(games);
    for (const char* field : {"games", "escapes", "captures", "nights_per_game", "median_night_seconds"})
        EXPECT_TRUE(j.contains(field)) << field;
    EXPECT_EQ(j["by_difficulty"]["hard"]["games"], 2);
    EXPECT_EQ(j["by_difficulty"]["easy"]["escapes"], 1);
    ASSERT_EQ(j["records"].size(), 3u);
    for (const bot::GameRecord& g : games) {
        bot::GameRecord back;
        std::string error;
        ASSERT_TRUE(bot::from_json(bot::to_json(g), back, error)) << error;
        EXPECT_EQ(bot::to_json(back), bot::to_json(g));
        EXPECT_EQ(back.nights.size(), g.nights.size());
    }
    bot::GameRecord broken;
    std::string error;
    EXPECT_FALSE(bot::from_json(nlohmann::json{{"seed", 1}}, broken, error));
    EXPECT_NE(error.find("not a game record"), std::string::npos);

    const std::string table = bot::balance_table(games);
    EXPECT_NE(table.find("easy"), std::string::npos);
    EXPECT_NE(table.find("hard"), std::string::npos);
    EXPECT_NE(table.find("Hall"), std::string::npos);
}

// ---- the capture map --------------------------------------------------------------------------

TEST(BotCaptureMap, MarksWhereTheCapturesWere) {
    game::register_all(engine::registry());
    tools::HouseMapOptions options;
    for (int i = 0; i < 20; ++i) options.heat.push_back({22.5f, 6.15f, -23.0f});  // the kitchen
    options.heat_title = "test";
    const std::string png = test::temp_file("capture_map.png");
    std::string error;
    ASSERT_EQ(tools::render_capture_map("", png, options, &error), 0) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    // The main floor's panel: 24 px margin and the basement's 14 m at 30 px a metre before it,
    // its west edge at x = -21.5 and its north edge at z = -12.5, 68 px from the top.
    auto at = [&](float x, float z) {
        const int col = static_cast<int>(468.0f + (x + 21.5f) * 30.0f), row = static_cast<int>(68.0f + (-12.5f - z) * 30.0f);
        const unsigned char* p = px + (static_cast<std::size_t>(row) * w + col) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto hot = at(22.5f + 0.5f, -23.0f), study = at(8.0f, -23.5f);
    EXPECT_GT(hot[0] - hot[1], 60) << "red over the kitchen: " << hot[0] << " " << hot[1] << " " << hot[2];
    EXPECT_LT(std::abs(study[0] - study[1]), 50) << "no heat in the study";
    stbi_image_free(px);
    std::remove(png.c_str());
}

}  // namespace
