#pragma once
// A headless engine for tests: every type registered, log kept in memory only, fixed frames.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "game/registry.h"

namespace test {

inline engine::EngineConfig quiet_config() {
    engine::EngineConfig c;
    c.echo_log = false;
    return c;
}

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : engine(quiet_config()) {
        game::register_all(engine::registry());
        engine::registry().reset_variables();
        engine.ads.manual = true;
    }

    // Loads a fixture scene from text; the test fails if it does not load.
    engine::Scene& load(const std::string& text) {
        std::string error;
        EXPECT_TRUE(engine.open_scene_text(text, "fixture", &error)) << error;
        return *engine.scene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.run_frame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    engine::Object& object(const std::string& name) {
        engine::Object* o = engine.scene()->find(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return *o;
    }

    engine::Engine engine;
};

}  // namespace test
