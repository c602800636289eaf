// Component kinds: the kinds a component is an instance of, remembered for its class.

#include <gtest/gtest.h>

#include "engine/core/component_kinds.h"

namespace {

struct Mesh : engine::Component {};
struct Box : Mesh {};
struct Lamp : engine::Component {};
struct Plain : engine::Component {};

using Kinds = engine::ComponentKinds<Mesh, Lamp, Box>;

TEST(ComponentKinds, EachComponentGetsTheKindsOfItsOwnClassHoweverOftenItsClassWasMetBefore) {
    EXPECT_EQ(Kinds::bit<Mesh>(), 1u);
    EXPECT_EQ(Kinds::bit<Lamp>(), 2u);
    EXPECT_EQ(Kinds::bit<Box>(), 4u);

    Box box;
    Mesh mesh;
    Lamp lamp;
    Plain plain;
    struct Case {
        const engine::Component* component;
        Kinds::Set kinds;
    };
    // A subclass before its base, and every class again after the others were met.
    const Case cases[] = {
        {&box, Kinds::bit<Mesh>() | Kinds::bit<Box>()},
        {&mesh, Kinds::bit<Mesh>()},
        {&plain, 0},
        {&lamp, Kinds::bit<Lamp>()},
        {&mesh, Kinds::bit<Mesh>()},
        {&box, Kinds::bit<Mesh>() | Kinds::bit<Box>()},
        {&plain, 0},
        {&lamp, Kinds::bit<Lamp>()},
    };
    Kinds kinds;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(kinds.of(*cases[i].component), cases[i].kinds) << "case " << i;
    // Another component of a class already met.
    Box other_box;
    EXPECT_EQ(kinds.of(other_box), Kinds::bit<Mesh>() | Kinds::bit<Box>());
}

}  // namespace
