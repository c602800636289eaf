/*
 * Each lifecycle override appends one "label.what" entry to a single journal, so a test can read
 * the order of calls across several objects from one list. Nothing here empties the journal, so
 * entries stay until the test clears them.
 */
#pragma once
// A behaviour for engine tests that writes each lifecycle call it gets into a shared journal.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"

namespace test {

// A static inside an inline function is one object for the whole program, whichever test file
// includes it.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Behaviour {
public:
    std::string label;
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    engine::Vec3 offset{0.0f};
    engine::Ref<engine::Object> target;
    std::vector<engine::Ref<engine::Object>> targets;

    static void fields(engine::Fields<Probe>& f) {
        f.field("label", &Probe::label)
            .field("speed", &Probe::speed)
            .field("count", &Probe::count)
            .field("flag", &Probe::flag)
            .field("offset", &Probe::offset)
            .field("target", &Probe::target)
            .field("targets", &Probe::targets);
    }

    void awake() override { note("awake"); }
    void on_enable() override { note("on_enable"); }
    void on_disable() override { note("on_disable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }

    // With label "a", start() adds "a.start"; an empty label leaves ".start".
    void note(const std::string& what) { journal().push_back(label + "." + what); }
};

// The static flag lets any number of tests call this while the type is added once.
inline void register_probe() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::registry().add<Probe>("Probe");
}

}  // namespace test
