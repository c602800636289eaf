#pragma once
// A teleport zone: when the object "sphere1" enters its trigger volume, the object in
// `mangija` is put at (-112.03, 225.1, 154.65), world. Only the position is set; its
// rotation and motion stay as they are (a dynamic body keeps its velocity). Every new entry
// moves it again, to the same place; any other object changes nothing. The object compared and
// the object moved need not be the same.

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class ohtlik2 : public engine::Behaviour {
public:
    engine::Ref<engine::Object> mangija;  // the object that is moved

    static void fields(engine::Fields<ohtlik2>& f);

    void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace game
