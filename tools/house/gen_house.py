#!/usr/bin/env python3
"""Writes content/scenes/mang.json: the house, with its scripts wired.

Run from the repository root: tools/house/gen_house.py

World: x east, y up, z north. The house stands on x 4.45..26.55, z -25.55..-13.45.
Floor tops: basement 2.80, main floor 5.35, upper floor 7.86 (slabs 0.2 thick).
"""
import json
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else "content/scenes"

B, M, U = 2.80, 5.35, 7.86          # floor tops
BEAR_OFFSET = 1.5
SLAB = 0.2
UPPER_CEIL = 10.2                   # bottom of the upper roof

# colours: a wooden house at night, lit by warm bulbs (linear mixes of what a painter would
# call oak, walnut, beige wallpaper, concrete, falu red)
C_CONCRETE = [0.40, 0.39, 0.37, 1]
C_CONCRETE_W = [0.52, 0.50, 0.47, 1]
C_WOOD_FLOOR = [0.48, 0.33, 0.19, 1]
C_UPPER_FLOOR = [0.58, 0.44, 0.29, 1]
C_WALL = [0.74, 0.66, 0.52, 1]
C_WALL_OUT = [0.70, 0.62, 0.50, 1]
C_UPPER_WALL = [0.60, 0.66, 0.70, 1]
C_ROOF = [0.20, 0.18, 0.18, 1]
C_CEILING = [0.86, 0.85, 0.81, 1]
C_CEILING_B = [0.55, 0.54, 0.51, 1]
C_CLADDING = [0.42, 0.11, 0.08, 1]
C_TRIM = [0.86, 0.85, 0.80, 1]
C_GLASS = [0.03, 0.05, 0.09, 1]
E_GLASS = [0.012, 0.02, 0.05]
C_GRASS = [0.16, 0.26, 0.12, 1]
C_STEP = [0.44, 0.30, 0.18, 1]
C_RAIL = [0.30, 0.20, 0.12, 1]
C_FURN = [0.52, 0.36, 0.22, 1]
C_FURN_D = [0.28, 0.19, 0.12, 1]
C_METAL = [0.40, 0.42, 0.44, 1]
C_RUST = [0.45, 0.20, 0.08, 1]
C_RUST_D = [0.28, 0.12, 0.05, 1]
C_BED = [0.36, 0.24, 0.15, 1]
C_MATTRESS = [0.88, 0.86, 0.80, 1]
C_RUG = [0.45, 0.12, 0.14, 1]
C_RUG2 = [0.18, 0.28, 0.45, 1]
C_KITCHEN = [0.86, 0.84, 0.78, 1]
C_WORKTOP = [0.22, 0.20, 0.19, 1]
C_SOFA = [0.26, 0.34, 0.30, 1]
C_DOOR = [0.36, 0.22, 0.12, 1]
C_SHADE = [0.80, 0.72, 0.55, 1]
C_BULB = [1.0, 0.95, 0.85, 1]
E_BULB = [1.0, 0.8, 0.5]


def r3(v):
    return [round(float(a), 4) for a in v]


def box(name, x0, x1, y0, y1, z0, z1, color, walkable=False, collider=True, rotation=None, mesh=True,
        emission=None):
    """A leaf object: a box from (x0, y0, z0) to (x1, y1, z1), its size carried by its scale.
    Without a mesh it is a collider only (a piece whose looks are drawn by others)."""
    o = {"name": name,
         "position": r3([(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]),
         "scale": r3([x1 - x0, y1 - y0, z1 - z0])}
    if rotation:
        o["rotation"] = rotation
    comps = []
    if collider:
        c = {"type": "BoxCollider"}
        if walkable:
            c["walkable"] = True
        comps.append(c)
    if mesh:
        mr = {"type": "MeshRenderer", "shape": "box", "color": color}
        if emission:
            mr["emission"] = emission
        comps.append(mr)
    o["components"] = comps
    return o


def deco(name, x0, x1, y0, y1, z0, z1, color, emission=None, rotation=None):
    """A box that is only seen: no collider, so nothing walks on it or bumps into it."""
    return box(name, x0, x1, y0, y1, z0, z1, color, collider=False, emission=emission, rotation=rotation)


def visual(name, pos, scale, color, shape="box", rotation=None, emission=None):
    o = {"name": name, "position": r3(pos), "scale": r3(scale)}
    if rotation:
        o["rotation"] = rotation
    mr = {"type": "MeshRenderer", "shape": shape, "color": color}
    if emission:
        mr["emission"] = emission
    o["components"] = [mr]
    return o


def zone(name, x0, x1, y0, y1, z0, z1, tag=None, children=None):
    """A trigger volume, invisible, named as the game names it."""
    o = {"name": name, "position": r3([(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]),
         "components": [{"type": "BoxCollider", "is_trigger": True, "size": r3([x1 - x0, y1 - y0, z1 - z0])}]}
    if tag:
        o["tag"] = tag
    if children:
        o["children"] = children
    return o


def empty(name, pos, rotation=None, children=None, tag=None):
    o = {"name": name, "position": r3(pos)}
    if rotation:
        o["rotation"] = rotation
    if tag:
        o["tag"] = tag
    if children:
        o["children"] = children
    return o


def group(name, children):
    return {"name": name, "children": children}


def wall_with_openings(prefix, axis, fixed0, fixed1, run0, run1, y0, y1, openings, color, lintel=None):
    """A straight wall along `axis` ('x' or 'z') from run0 to run1, thickness fixed0..fixed1,
    with door openings [(a, b), ...] along the run. A lintel closes each opening above `lintel`."""
    pieces = []
    cuts = sorted(openings)
    start = run0
    n = 0
    for a, b in cuts + [(run1, run1)]:
        if a - start > 1e-6:
            n += 1
            if axis == "x":
                pieces.append(box(f"{prefix}_{n}", start, a, y0, y1, fixed0, fixed1, color))
            else:
                pieces.append(box(f"{prefix}_{n}", fixed0, fixed1, y0, y1, start, a, color))
        if b > a and lintel is not None and lintel < y1:
            n += 1
            if axis == "x":
                pieces.append(box(f"{prefix}_{n}", a, b, lintel, y1, fixed0, fixed1, color))
            else:
                pieces.append(box(f"{prefix}_{n}", fixed0, fixed1, lintel, y1, a, b, color))
        start = max(start, b)
    return pieces


def stairs(prefix, x_start, z0, z1, floor, top, risers, run, color):
    """Solid steps rising eastwards from x_start: risers-1 blocks, the last rise is the floor above."""
    rise = (top - floor) / risers
    out = []
    for k in range(1, risers):
        xa = x_start + (k - 1) * run
        out.append(box(f"{prefix}_{k:02d}", xa, xa + run, floor, floor + rise * k, z0, z1, color, walkable=True))
    return out, x_start + (risers - 1) * run


# --------------------------------------------------------------------------------------------
# Basement (floor 2.80): under the east part of the house, x 14.75..26.55.

basement = []
basement.append(box("basement_floor", 14.75, 26.55, B - SLAB, B, -25.55, -13.45, C_CONCRETE, walkable=True))
basement += [
    box("basement_wall_west", 14.75, 15.05, B, M - SLAB, -25.55, -13.45, C_CONCRETE_W),
    box("basement_wall_east", 26.25, 26.55, B, M - SLAB, -25.55, -13.45, C_CONCRETE_W),
    box("basement_wall_south", 15.05, 26.25, B, M - SLAB, -25.55, -25.25, C_CONCRETE_W),
    box("basement_wall_north", 15.05, 26.25, B, M - SLAB, -13.75, -13.45, C_CONCRETE_W),
]
# The partition between the stair room (north) and the boiler room (south), one doorway.
basement += wall_with_openings("basement_partition", "x", -21.1, -20.9, 15.05, 26.25, B, M - SLAB,
                               [(17.1, 18.4)], C_CONCRETE_W, lintel=B + 2.1)
steps, basement_stair_top = stairs("basement_stair", 16.56, -15.15, -13.75, B, M, 15, 0.28, C_STEP)
basement += steps
# The stair's side: a wall under the railing above, so the steps have no open edge but the first.
basement.append(box("basement_stair_wall", 16.84, basement_stair_top, B, M - SLAB, -15.25, -15.15, C_CONCRETE_W))
# Boiler room: the rusty box, a pallet, shelves, a bench and the boiler.
basement += [
    box("roosteskast_back", 15.1, 15.2, B, B + 1.4, -24.1, -23.16, C_RUST),
    box("roosteskast_side_s", 15.2, 16.3, B, B + 1.4, -24.1, -24.0, C_RUST),
    box("roosteskast_side_n", 15.2, 16.3, B, B + 1.4, -23.26, -23.16, C_RUST),
    box("roosteskast_lid", 15.2, 16.3, B + 1.3, B + 1.4, -24.0, -23.26, C_RUST),
    box("roosteskast_door", 16.3, 16.34, B + 0.02, B + 1.38, -23.16, -22.36, C_RUST, collider=False),
    box("pallet", 15.6, 16.5, B, 2.90, -22.3, -21.3, C_FURN),                  # hammer spot 8
    box("tool_shelf", 15.7, 17.1, B, 3.65, -25.25, -24.9, C_METAL),            # hammer spot 7
    box("key_bench", 23.8, 25.3, B, 3.54, -25.25, -24.8, C_FURN),             # key spot 8
    box("boiler", 21.0, 22.2, B, 4.6, -25.25, -24.2, [0.30, 0.30, 0.33, 1]),
]
# Stair room: a shelf on the partition, the workbench with its toolbox, a table.
basement += [
    box("jar_shelf", 18.6, 19.7, B, 3.507, -20.9, -20.42, C_FURN),             # flashlight spot 7
    box("workbench", 21.3, 23.0, B, 3.634, -18.9, -18.3, C_FURN),              # key spot 7
    box("toolbox", 21.95, 22.6, 3.634, 3.709, -18.85, -18.6, [0.65, 0.12, 0.10, 1]),  # hammer spot 10
    box("wall_shelf", 15.05, 15.85, B, 3.481, -19.55, -19.2, C_FURN_D),     # hammer spot 9
    box("crates", 24.6, 26.25, B, 3.6, -15.6, -13.75, C_FURN_D),
]

# --------------------------------------------------------------------------------------------
# Main floor (5.35): hall along the north wall, bedroom 1, study, living room, kitchen.

main = []
main += [
    box("main_floor_s", 4.45, 26.55, M - SLAB, M, -25.55, -15.15, C_WOOD_FLOOR, walkable=True),
    box("main_floor_nw", 4.45, 16.4, M - SLAB, M, -15.15, -13.45, C_WOOD_FLOOR, walkable=True),
    box("main_floor_ne", basement_stair_top, 26.55, M - SLAB, M, -15.15, -13.45, C_WOOD_FLOOR, walkable=True),
    box("main_floor_n", 16.4, basement_stair_top, M - SLAB, M, -13.75, -13.45, C_WOOD_FLOOR, walkable=True),
]
WH = U - SLAB   # main floor walls reach the slab above
main += wall_with_openings("main_wall_west", "z", 4.45, 4.75, -25.55, -13.45, M, WH, [(-15.6, -14.4)],
                           C_WALL_OUT, lintel=M + 2.05)
main += [
    box("main_wall_east", 26.25, 26.55, M, WH, -25.25, -13.75, C_WALL_OUT),
    box("main_wall_south", 4.45, 26.55, M, WH, -25.55, -25.25, C_WALL_OUT),
    box("main_wall_north", 4.75, 26.25, M, WH, -13.75, -13.45, C_WALL_OUT),
]
main += wall_with_openings("hall_wall", "x", -17.15, -17.0, 4.75, 19.45, M, WH, [(6.0, 7.4), (14.6, 16.0)],
                           C_WALL, lintel=M + 2.1)
main += [box("bedroom_study_wall", 4.75, 12.2, M, WH, -20.85, -20.7, C_WALL)]
main += wall_with_openings("living_wall_west", "z", 12.2, 12.35, -25.25, -17.15, M, WH, [(-24.9, -23.6)],
                           C_WALL, lintel=M + 2.1)
main += wall_with_openings("living_wall_east", "z", 19.45, 19.6, -25.25, -17.0, M, WH,
                           [(-24.0, -22.6), (-20.6, -18.4)], C_WALL, lintel=M + 2.1)
main += wall_with_openings("kitchen_wall", "x", -21.3, -21.1, 19.6, 26.25, M, WH, [(23.2, 24.8)],
                           C_WALL, lintel=M + 2.1)
steps, upper_stair_top = stairs("upper_stair", 6.9, -15.15, -13.75, M, U, 15, 0.28, C_STEP)
main += steps
main += [
    box("upper_stair_wall", 7.18, upper_stair_top, M, WH, -15.25, -15.15, C_WALL),
    box("basement_rail_s", 16.3, basement_stair_top, M, M + 1.0, -15.25, -15.15, C_RAIL),
    box("basement_rail_w", 16.3, 16.4, M, M + 1.0, -15.15, -13.75, C_RAIL),
]
# Hall by the door: a shoe cabinet and the stick's brackets.
main += [
    box("shoe_cabinet", 4.75, 5.15, M, M + 0.9, -16.95, -16.1, C_FURN),
    box("bracket_n", 4.75, 4.85, 5.66, 5.70, -14.3, -14.2, C_METAL, collider=False),
    box("bracket_s", 4.75, 4.85, 5.66, 5.70, -15.98, -15.88, C_METAL, collider=False),
]
# Bedroom 1: bed 1 against the living room wall, a wardrobe.
main += [
    box("bed1", 9.7, 11.95, M, M + 0.6, -18.8, -17.25, C_BED, mesh=False),
    box("bed1_head", 11.95, 12.2, M, M + 1.1, -18.8, -17.25, C_FURN_D),
    box("wardrobe1", 4.75, 5.4, M, M + 2.0, -20.6, -19.0, C_FURN_D),
]
# Study: the shelf for key 6 and hammer 1, a desk, a bookcase.
main += [
    box("study_shelf_low", 10.9, 11.8, M, 5.853, -21.3, -20.85, C_FURN),       # hammer spot 1
    box("study_shelf_top", 10.85, 11.85, 6.10, 6.18, -21.3, -20.85, C_FURN),   # key spot 6
    box("study_shelf_side_w", 10.85, 10.9, M, 6.10, -21.3, -20.85, C_FURN),
    box("study_shelf_side_e", 11.8, 11.85, M, 6.10, -21.3, -20.85, C_FURN),
    box("study_desk", 4.75, 5.55, M, 6.1, -24.0, -22.6, C_FURN),
    box("study_bookcase", 7.0, 10.0, M, M + 1.9, -25.25, -24.9, C_FURN_D),
]
# Living room.
main += [
    box("dresser", 12.35, 13.0, M, 6.122, -21.75, -20.95, C_FURN),            # flashlight spot 2
    box("living_table", 12.9, 14.4, M, 6.027, -22.85, -22.0, C_FURN),            # key spot 5
    box("tv_bench", 13.9, 17.1, M, 5.47, -20.4, -19.9, C_FURN_D),              # hammer spots 3, 4
    box("tv", 15.1, 16.1, 5.47, 6.1, -20.25, -20.05, [0.05, 0.05, 0.06, 1]),
    box("runner_rug", 12.4, 19.4, M, 5.381, -25.25, -24.7, C_RUG, walkable=True),     # keys 2, 3, 4, flashlight 1
    box("sofa_seat", 14.6, 17.6, M, M + 0.45, -23.6, -22.9, C_SOFA),
    box("sofa_back", 14.6, 17.6, M, M + 0.95, -23.8, -23.6, C_SOFA),
]
# East hall: a dining table and a sideboard.
main += [
    box("dining_table", 22.4, 24.4, M, M + 0.75, -19.0, -17.6, C_FURN),
    box("sideboard", 25.8, 26.25, M, M + 0.9, -19.5, -16.5, C_FURN_D),
]
# Kitchen: counters, the table, the chair, the cabinet (its body; the door is a fixture).
main += [
    box("counter_n", 19.6, 22.6, M, 6.256, -21.72, -21.3, C_KITCHEN),            # flashlight spot 3
    box("counter_s", 23.8, 26.25, M, 6.26, -25.25, -24.37, C_KITCHEN),           # hammer spot 5
    box("kitchen_table", 21.8, 23.6, M, 6.098, -25.25, -24.8, C_FURN),         # key spot 1
    box("chair_seat", 20.75, 21.25, M, 5.729, -25.05, -24.6, C_FURN_D),          # hammer spot 6
    box("chair_back", 20.75, 21.25, M, M + 0.95, -25.12, -25.05, C_FURN_D),
    box("koogikapp2_body", 25.65, 26.25, M, M + 2.0, -23.7, -22.7, C_KITCHEN),
    box("microwave", 25.35, 25.85, 6.26, 6.56, -25.15, -24.77, [0.2, 0.2, 0.22, 1]),
]

# --------------------------------------------------------------------------------------------
# Upper floor (7.86): over the west part, x 4.45..17.6, z -23.75..-13.45.

upper = []
upper += [
    box("upper_floor_s", 4.45, 17.6, U - SLAB, U, -23.75, -15.15, C_UPPER_FLOOR, walkable=True),
    box("upper_floor_w", 4.45, 6.8, U - SLAB, U, -15.15, -13.45, C_UPPER_FLOOR, walkable=True),
    box("upper_floor_e", upper_stair_top, 17.6, U - SLAB, U, -15.15, -13.45, C_UPPER_FLOOR, walkable=True),
    box("upper_floor_n", 6.8, upper_stair_top, U - SLAB, U, -13.75, -13.45, C_UPPER_FLOOR, walkable=True),
    box("roof_east", 17.6, 26.55, U - SLAB, U, -25.55, -13.45, C_ROOF),
    box("roof_south", 4.45, 17.6, U - SLAB, U, -25.55, -23.75, C_ROOF),
    box("roof_upper", 4.45, 17.6, UPPER_CEIL, UPPER_CEIL + 0.2, -23.75, -13.45, C_ROOF),
    box("upper_wall_west", 4.45, 4.75, U, UPPER_CEIL, -23.75, -13.45, C_UPPER_WALL),
    box("upper_wall_east", 17.45, 17.6, U, UPPER_CEIL, -23.6, -13.75, C_UPPER_WALL),
    box("upper_wall_south", 4.45, 17.6, U, UPPER_CEIL, -23.75, -23.6, C_UPPER_WALL),
    box("upper_wall_north", 4.75, 17.45, U, UPPER_CEIL, -13.75, -13.45, C_UPPER_WALL),
]
upper += wall_with_openings("upper_hall_wall", "x", -17.35, -17.2, 4.75, 17.45, U, UPPER_CEIL,
                            [(5.0, 6.3), (10.3, 11.6), (14.0, 15.3)], C_UPPER_WALL, lintel=U + 2.1)
upper += [
    box("bath_wall", 6.6, 6.75, U, UPPER_CEIL, -23.6, -17.35, C_UPPER_WALL),
    box("bedroom2_wall_e", 12.0, 12.15, U, UPPER_CEIL, -23.6, -17.35, C_UPPER_WALL),
    box("upper_rail_s", 6.7, upper_stair_top, U, U + 1.0, -15.25, -15.15, C_RAIL),
    box("upper_rail_w", 6.7, 6.8, U, U + 1.0, -15.15, -13.75, C_RAIL),
]
upper += [
    box("bed2", 6.85, 9.15, U, U + 0.6, -22.85, -21.25, C_BED, mesh=False),
    box("bed2_head", 6.75, 6.85, U, U + 1.1, -22.85, -21.25, C_FURN_D),
    box("bed3", 6.85, 9.15, U, U + 0.6, -19.8, -18.2, C_BED, mesh=False),
    box("bed3_head", 6.75, 6.85, U, U + 1.1, -19.8, -18.2, C_FURN_D),
    box("rug_bedroom2", 10.4, 11.9, U, 7.999, -23.6, -22.5, C_RUG, walkable=True),     # hammer spot 2
    box("wardrobe2", 11.3, 12.0, U, U + 2.0, -20.5, -18.6, C_FURN_D),
    box("rug_playroom", 12.7, 16.5, U, 7.978, -21.7, -17.9, C_RUG2, walkable=True),   # spots key 9, flashlight 9, 10
    box("toy_chest", 16.6, 17.45, U, U + 0.6, -23.5, -22.6, C_FURN),
    box("bathtub", 4.75, 6.5, U, U + 0.6, -23.6, -22.0, [0.9, 0.9, 0.92, 1]),
    box("upper_bench", 16.8, 17.45, U, U + 0.5, -16.6, -14.6, C_FURN),
]

# --------------------------------------------------------------------------------------------
# Outside: level ground at the main floor's height around the house, wide to the west, where
# the escape run ends near x = -18.

G0 = M - SLAB
outside = [
    box("ground_west", -24.0, 4.45, G0, M, -24.0, -6.0, C_GRASS, walkable=True),
    box("ground_north", 4.45, 30.0, G0, M, -13.45, -9.5, C_GRASS, walkable=True),
    box("ground_south", 4.45, 30.0, G0, M, -29.5, -25.55, C_GRASS, walkable=True),
    box("ground_east", 26.55, 30.0, G0, M, -25.55, -13.45, C_GRASS, walkable=True),
    box("path", -24.0, 4.45, M, M + 0.01, -15.7, -14.3, [0.45, 0.42, 0.38, 1], collider=False),
    box("fence", -23.8, -23.6, M, M + 1.2, -23.0, -7.0, C_FURN_D),
]

# --------------------------------------------------------------------------------------------
# Looks: pieces that are only seen (no colliders, so the layout, the navigation mesh and every
# rule stay as they are): ceilings, window panes, door casings, the beds' frames, lamp shades,
# kitchen fittings, the red cladding outside and a few trees.

decor = []


def ceiling(name, x0, x1, z0, z1, y, color=C_CEILING):
    """A plaster skin under a slab, so that a room's ceiling is not the floor above."""
    return deco(name, x0, x1, y - 0.012, y, z0, z1, color)


decor += [
    ceiling("ceiling_basement_s", 14.75, 26.55, -25.55, -15.15, M - SLAB, C_CEILING_B),
    ceiling("ceiling_basement_n", basement_stair_top, 26.55, -15.15, -13.45, M - SLAB, C_CEILING_B),
    ceiling("ceiling_main_s", 4.45, 17.6, -23.75, -15.15, U - SLAB),
    ceiling("ceiling_main_w", 4.45, 6.8, -15.15, -13.45, U - SLAB),
    ceiling("ceiling_main_e", upper_stair_top, 17.6, -15.15, -13.45, U - SLAB),
    ceiling("ceiling_main_east", 17.6, 26.55, -25.55, -13.45, U - SLAB),
    ceiling("ceiling_main_south", 4.45, 17.6, -25.55, -23.75, U - SLAB),
    ceiling("ceiling_upper", 4.45, 17.6, -23.75, -13.45, UPPER_CEIL),
]


def window(name, axis, fixed0, fixed1, a, b, y0, y1):
    """A window in a solid wall: dark glass that shows the night (a faint glow of its own) through
    the wall's thickness, in a white frame with a cross bar, proud of both faces."""
    g, t = 0.03, 0.05             # the glass and the frame stand out of the wall by these
    f = 0.06                      # frame width
    out = []

    def piece(n, ra, rb, ya, yb, proud, color, emission=None):
        if axis == "x":
            out.append(deco(f"{name}_{n}", ra, rb, ya, yb, fixed0 - proud, fixed1 + proud, color, emission))
        else:
            out.append(deco(f"{name}_{n}", fixed0 - proud, fixed1 + proud, ya, yb, ra, rb, color, emission))

    piece("glass", a, b, y0, y1, g, C_GLASS, E_GLASS)
    piece("frame_l", a - f, a, y0 - f, y1 + f, t, C_TRIM)
    piece("frame_r", b, b + f, y0 - f, y1 + f, t, C_TRIM)
    piece("frame_b", a, b, y0 - f, y0, t + 0.04, C_TRIM)
    piece("frame_t", a, b, y1, y1 + f, t, C_TRIM)
    piece("bar_v", (a + b) / 2 - 0.02, (a + b) / 2 + 0.02, y0, y1, g + 0.01, C_TRIM)
    piece("bar_h", a, b, (y0 + y1) / 2 - 0.02, (y0 + y1) / 2 + 0.02, g + 0.01, C_TRIM)
    return out


W_LOW, W_HIGH = M + 0.9, M + 2.05
UW_LOW, UW_HIGH = U + 0.85, U + 1.95
for args in (
        ("window_study", "z", 4.45, 4.75, -22.3, -21.2, W_LOW, W_HIGH),
        ("window_bedroom1", "z", 4.45, 4.75, -18.8, -17.6, W_LOW, W_HIGH),
        ("window_living", "x", -25.55, -25.25, 14.8, 16.4, W_LOW, W_HIGH),
        ("window_kitchen_s", "x", -25.55, -25.25, 22.0, 23.4, M + 1.15, W_HIGH),
        ("window_kitchen_e", "z", 26.25, 26.55, -22.55, -21.55, M + 1.0, W_HIGH),
        ("window_dining", "z", 26.25, 26.55, -18.7, -17.3, M + 1.1, W_HIGH),
        ("window_hall_1", "x", -13.75, -13.45, 11.0, 12.2, W_LOW, W_HIGH),
        ("window_hall_2", "x", -13.75, -13.45, 21.0, 22.2, W_LOW, W_HIGH),
        ("window_bedroom2", "x", -23.75, -23.6, 9.6, 10.8, UW_LOW, UW_HIGH),
        ("window_playroom", "x", -23.75, -23.6, 13.8, 15.0, UW_LOW, UW_HIGH),
        ("window_bath", "z", 4.45, 4.75, -21.4, -20.6, UW_LOW + 0.2, UW_HIGH),
        ("window_upper_hall", "x", -13.75, -13.45, 13.0, 14.2, UW_LOW, UW_HIGH)):
    decor += window(*args)


def casings(prefix, axis, fixed0, fixed1, y0, lintel, openings, color=C_TRIM):
    """Door casings round each opening of a wall: two jambs and a head, proud of both faces and
    clear of the opening itself."""
    out = []
    w, p = 0.08, 0.02
    for i, (a, b) in enumerate(openings, 1):
        for n, (ra, rb, ya, yb) in (("l", (a - w, a, y0, lintel + w)), ("r", (b, b + w, y0, lintel + w)),
                                   ("head", (a, b, lintel, lintel + w))):
            if axis == "x":
                out.append(deco(f"{prefix}_casing{i}_{n}", ra, rb, ya, yb, fixed0 - p, fixed1 + p, color))
            else:
                out.append(deco(f"{prefix}_casing{i}_{n}", fixed0 - p, fixed1 + p, ya, yb, ra, rb, color))
    return out


decor += casings("main_wall_west", "z", 4.45, 4.75, M, M + 2.05, [(-15.6, -14.4)])
decor += casings("hall_wall", "x", -17.15, -17.0, M, M + 2.1, [(6.0, 7.4), (14.6, 16.0)])
decor += casings("living_wall_west", "z", 12.2, 12.35, M, M + 2.1, [(-24.9, -23.6)])
decor += casings("living_wall_east", "z", 19.45, 19.6, M, M + 2.1, [(-24.0, -22.6), (-20.6, -18.4)])
decor += casings("kitchen_wall", "x", -21.3, -21.1, M, M + 2.1, [(23.2, 24.8)])
decor += casings("upper_hall_wall", "x", -17.35, -17.2, U, U + 2.1, [(5.0, 6.3), (10.3, 11.6), (14.0, 15.3)])
decor += casings("basement_partition", "x", -21.1, -20.9, B, B + 2.1, [(17.1, 18.4)], C_FURN_D)


def bed_looks(name, x0, x1, y0, z0, z1, head_west, blanket):
    """A bed on four legs with its space beneath open: the frame's underside 0.36 over the floor,
    a mattress, a blanket over the foot end and a pillow at the head. The bed's collider is the
    whole block (its top at 0.6)."""
    leg, under, rail = 0.07, 0.36, 0.45
    out = [deco(f"{name}_leg{i}", lx, lx + leg, y0, y0 + under, lz, lz + leg, C_BED)
           for i, (lx, lz) in enumerate(((x0, z0), (x1 - leg, z0), (x0, z1 - leg), (x1 - leg, z1 - leg)), 1)]
    out += [
        deco(f"{name}_frame", x0, x1, y0 + under, y0 + rail, z0, z1, C_BED),
        deco(f"{name}_mattress", x0 + 0.04, x1 - 0.04, y0 + rail, y0 + 0.57, z0 + 0.04, z1 - 0.04, C_MATTRESS),
    ]
    head, foot = (x0, x1) if head_west else (x1, x0)
    d = 1 if head_west else -1
    bx0, bx1 = sorted((head + d * 0.55, foot))
    out.append(deco(f"{name}_blanket", bx0, bx1, y0 + 0.50, y0 + 0.6, z0 + 0.01, z1 - 0.01, blanket))
    px0, px1 = sorted((head + d * 0.08, head + d * 0.48))
    out.append(deco(f"{name}_pillow", px0, px1, y0 + 0.57, y0 + 0.66, z0 + 0.2, z1 - 0.2, C_MATTRESS))
    return out


decor += bed_looks("bed1", 9.7, 11.95, M, -18.8, -17.25, False, [0.26, 0.36, 0.52, 1])
decor += bed_looks("bed2", 6.85, 9.15, U, -22.85, -21.25, True, [0.60, 0.28, 0.30, 1])
decor += bed_looks("bed3", 6.85, 9.15, U, -19.8, -18.2, True, [0.36, 0.46, 0.28, 1])


def shade(name, x, z, ceiling_y):
    """A fabric shade on a short rod under the ceiling; the lamp's light hangs just beneath it."""
    return [visual(name + "_rod", [x, ceiling_y - 0.08, z], [0.015, 0.08, 0.015], C_METAL, shape="cylinder"),
            visual(name + "_shade", [x, ceiling_y - 0.22, z], [0.42, 0.09, 0.42], C_SHADE, shape="cylinder")]


def bulb(name, pos, emission=E_BULB):
    """The lit bulb under a shade; it sits with the lamps, so the lights-out takes it too."""
    return visual(name + "_bulb", pos, [0.09, 0.11, 0.09], C_BULB, shape="sphere", emission=list(emission))


# Kitchen fittings: worktops over the counters, a sink, the hob, wall cupboards, a fridge in the
# corner by the cabinet (over the counter's collider, so nothing walks into it), a checker floor.
decor += [
    deco("worktop_n", 19.6, 22.6, 6.256, 6.29, -21.75, -21.3, C_WORKTOP),
    deco("sink_n", 20.4, 21.0, 6.26, 6.292, -21.66, -21.38, C_METAL),
    deco("tap_n", 20.68, 20.72, 6.29, 6.5, -21.36, -21.32, C_METAL),
    deco("cupboards_n", 19.6, 22.6, M + 1.45, M + 2.15, -21.65, -21.3, C_KITCHEN),
    deco("cupboards_n_line", 21.08, 21.12, M + 1.47, M + 2.13, -21.66, -21.64, C_WORKTOP),
    deco("worktop_s", 23.8, 26.25, 6.26, 6.294, -25.25, -24.34, C_WORKTOP),
    deco("hob_s", 24.0, 24.6, 6.294, 6.30, -25.15, -24.55, [0.05, 0.05, 0.05, 1]),
    deco("cupboards_s", 23.8, 25.3, M + 1.5, M + 2.15, -25.25, -24.9, C_KITCHEN),
    deco("kitchen_floor", 19.6, 26.25, M, M + 0.003, -25.25, -21.3, [0.78, 0.76, 0.70, 1]),
]
for i in range(13):
    for k in range(8):
        if (i + k) % 2 == 0:
            x0, z0 = 19.6 + i * 0.5, -25.25 + k * 0.5
            decor.append(deco(f"kitchen_tile_{i}_{k}", x0, min(x0 + 0.5, 26.25), M, M + 0.006,
                              z0, min(z0 + 0.5, -21.3), [0.16, 0.16, 0.17, 1]))

# Pictures on the walls, books on the shelves, a clock in the hall.
decor += [
    deco("picture_hall", 9.0, 10.2, M + 1.3, M + 2.0, -17.0, -16.98, [0.30, 0.22, 0.12, 1]),
    deco("picture_hall_canvas", 9.06, 10.14, M + 1.36, M + 1.94, -16.98, -16.975, [0.30, 0.40, 0.42, 1]),
    deco("picture_living", 15.2, 16.6, M + 1.2, M + 1.95, -17.15, -17.13, [0.32, 0.22, 0.12, 1]),
    deco("picture_living_canvas", 15.26, 16.54, M + 1.26, M + 1.89, -17.13, -17.125, [0.55, 0.42, 0.22, 1]),
    deco("picture_bedroom1", 6.6, 7.5, M + 1.3, M + 1.9, -20.7, -20.68, [0.85, 0.85, 0.8, 1]),
    deco("picture_bedroom1_canvas", 6.66, 7.44, M + 1.36, M + 1.84, -20.68, -20.675, [0.45, 0.55, 0.35, 1]),
    deco("clock_hall", 21.0, 21.3, M + 1.6, M + 1.9, -13.75, -13.72, [0.9, 0.88, 0.8, 1]),
    deco("shelf_books", 7.1, 9.9, M + 1.9, M + 1.92, -25.25, -24.9, C_FURN_D),
]
for i, (x, w, col) in enumerate(((7.15, 0.5, [0.45, 0.1, 0.1, 1]), (7.7, 0.35, [0.15, 0.25, 0.4, 1]),
                                 (8.1, 0.6, [0.2, 0.35, 0.2, 1]), (8.8, 0.4, [0.6, 0.5, 0.3, 1]),
                                 (9.3, 0.5, [0.35, 0.15, 0.3, 1]))):
    decor.append(deco(f"books_{i + 1}", x, x + w, M + 1.92, M + 2.17, -25.2, -24.95, col))

# The stair room's bulb hangs bare on its cord (the flicker is its light's own).
decor += [visual("light_cord", [19.0, B + 2.24, -17.8], [0.01, 0.09, 0.01], [0.1, 0.1, 0.1, 1], shape="cylinder"),
          visual("light_glass", [19.0, B + 2.16, -17.8], [0.08, 0.1, 0.08], [0.9, 0.88, 0.8, 1], shape="sphere")]

# Outside: the house clad in red boards with a dark roof edge, a moonlit path and trees.
CL = 0.02
decor += [
    deco("cladding_west", 4.45 - CL, 4.45, M, U, -25.55, -15.7, C_CLADDING),
    deco("cladding_west_n", 4.45 - CL, 4.45, M, U, -14.3, -13.45, C_CLADDING),
    deco("cladding_west_top", 4.45 - CL, 4.45, M + 2.05, U, -15.7, -14.3, C_CLADDING),
    deco("cladding_west_up", 4.45 - CL, 4.45, U, UPPER_CEIL, -23.75, -13.45, C_CLADDING),
    deco("cladding_north", 4.45, 26.55, M, U, -13.45, -13.45 + CL, C_CLADDING),
    deco("cladding_north_up", 4.45, 17.6, U, UPPER_CEIL, -13.45, -13.45 + CL, C_CLADDING),
    deco("cladding_south", 4.45, 26.55, M, U, -25.55 - CL, -25.55, C_CLADDING),
    deco("cladding_south_up", 4.45, 17.6, U, UPPER_CEIL, -23.75 - CL, -23.75, C_CLADDING),
    deco("cladding_east", 26.55, 26.55 + CL, M, U, -25.55, -13.45, C_CLADDING),
    deco("cladding_east_up", 17.6, 17.6 + CL, U, UPPER_CEIL, -23.75, -13.45, C_CLADDING),
]
for i, (x, z, h) in enumerate(((-6.0, -20.5, 4.2), (-11.5, -9.0, 5.0), (-2.0, -10.0, 3.6), (-15.0, -21.0, 4.6),
                               (0.5, -21.5, 3.8))):
    decor += [visual(f"tree_{i + 1}_trunk", [x, M + h * 0.25, z], [0.3, h * 0.25, 0.3], [0.22, 0.15, 0.1, 1],
                     shape="cylinder"),
              visual(f"tree_{i + 1}_crown", [x, M + h * 0.65, z], [h * 0.55, h * 0.6, h * 0.55], [0.08, 0.16, 0.08, 1],
                     shape="sphere")]

# --------------------------------------------------------------------------------------------
# Fixtures and named objects.

fixtures = []
# The outer door: its leaf is "valisuks" (the game's name; also the escape door the rules turn),
# hinged on its north edge so that it swings out to the west.
fixtures.append({
    "name": "valisuks", "position": [4.6, M + 1.0, -15.0],
    "components": [{"type": "BoxCollider", "size": [0.08, 2.0, 1.18]}],
    "children": [
        visual("valisuks_leaf", [0, 0, 0], [0.08, 2.0, 1.18], C_DOOR),
        visual("tabalukk", [0.07, 0.0, 0.4], [0.06, 0.1, 0.08], [0.75, 0.7, 0.2, 1]),
    ]})
fixtures.append(empty("pogenemisukskeerleb", [4.6, M + 1.0, -14.4]))
fixtures.append(empty("kuhuvaatab", [-18.0, M + 1.4, -15.0]))
# The stick across the door, held by its kinematic body until the hammer knocks it out.
fixtures.append({
    "name": "takistus", "position": [4.89, 5.751, -15.09],
    "components": [{"type": "Rigidbody", "mass": 2, "is_kinematic": True},
                   {"type": "BoxCollider", "size": [0.1, 0.1, 1.9]}],
    "children": [visual("takistus_mesh", [0, 0, 0], [0.1, 0.1, 1.9], [0.55, 0.4, 0.22, 1])]})
# Kitchen cabinet door and microwave door with their hinge points (both open outwards).
fixtures.append({"name": "koogiuks", "position": [25.63, M + 1.0, -23.2],
                 "components": [{"type": "BoxCollider", "size": [0.04, 1.9, 0.9]}],
                 "children": [visual("koogiuks_leaf", [0, 0, 0], [0.04, 1.9, 0.9], [0.75, 0.75, 0.7, 1])]})
fixtures.append(empty("koogiukskeerleb", [25.63, M + 1.0, -22.75]))
fixtures.append({"name": "mirkokaas", "position": [25.6, 6.41, -24.755],
                 "components": [{"type": "BoxCollider", "size": [0.5, 0.28, 0.03]}],
                 "children": [visual("mirkokaas_glass", [0, 0, 0], [0.5, 0.28, 0.03], [0.1, 0.1, 0.12, 1])]})
fixtures.append(empty("mikrokeerleb", [25.85, 6.41, -24.755]))
# Light switch plate (the zone "nupp" offers it).
fixtures.append(visual("nupp_plate", [22.85, M + 1.25, -21.08], [0.1, 0.14, 0.03], [0.92, 0.92, 0.88, 1]))


# Trigger zones, named as the game names them (invisible boxes).
# The player's reach is a sphere of 1.4 around a point 0.6 above the floor (on "kaed"), so a
# zone is touched from up to 1.4 off, also through a wall: where a zone reaches into the next
# room, the position conditions of the rules tell on which side the player stands.
zones = [
    zone("voodi1", 9.6, 12.2, M, M + 0.6, -19.5, -18.35),           # into the living room: x < 12.15
    zone("voodi2", 6.85, 9.15, U, U + 0.6, -22.85, -22.0),          # into the bathroom: x > 6.7
    zone("voodi3", 7.9, 9.15, U, U + 0.6, -19.0, -18.5),
    zone("roosteskast", 15.1, 16.6, B, B + 1.4, -24.1, -21.5),      # into the stair room: z < -21.3
    zone("nupp", 22.6, 23.1, M + 0.95, M + 1.55, -21.1, -21.0),     # into the kitchen: z > -21.2
    zone("mikro", 25.35, 25.85, 6.26, 6.56, -25.15, -24.74),
    zone("koogikapp2", 25.5, 25.65, M, M + 2.0, -23.7, -22.7),
    zone("keldrikood", 17.1, 18.4, B, B + 2.2, -21.6, -20.4),       # the bear's "Sphere.006" gives up here
    zone("prussakad", 17.0, 18.5, B, B + 2.0, -22.6, -21.7),        # the player's entry wakes the swarm
]

# Waypoints at the bear's pivot height (1.5 above the floor), so that the bear comes within 1.
waypoints = [
    empty("uleminekorrus", [15.0, U + 1.5, -15.6]),
    empty("kelder", [22.0, B + 1.5, -16.6]),
    empty("kook", [22.5, M + 1.5, -23.0]),
]

# Room names for the map (empty markers).
rooms = [empty(n, [x, y + 0.5, z]) for n, x, y, z in (
    ("Stair room", 18.3, B, -17.6), ("Boiler room", 20.3, B, -23.0),
    ("Hall", 16.8, M, -16.4), ("Bedroom 1", 7.2, M, -17.8), ("Study", 8.4, M, -23.4),
    ("Living room", 15.8, M, -21.5), ("Dining hall", 23.2, M, -20.3), ("Kitchen", 21.2, M, -22.9),
    ("Outside", -6.0, M, -20.0),
    ("Upper hall", 8.6, U, -16.4), ("Bedroom 2", 10.6, U, -20.4), ("Bath", 5.7, U, -20.6),
    ("Playroom", 14.6, U, -22.8))]

# --------------------------------------------------------------------------------------------
# Item spots, as empty markers under "spots": spot_key_N, spot_hammer_N, spot_flashlight_N.

KEY = [(23.029, 6.118, -24.9), (18.661, 5.401, -25.114), (17.838, 5.401, -25.114), (12.609, 5.401, -25.114),
       (13.218, 6.047, -22.74), (11.417, 6.2, -21.18), (21.926, 3.654, -18.42), (24.565, 3.56, -24.9),
       (14.085, 7.989, -18.38), (6.958, 5.379, -21.9)]
HAMMER = [(11.249, 5.903, -21.079), (11.082, 8.049, -23.488), (14.172, 5.545, -20.143), (16.825, 5.495, -20.143),
          (24.952, 6.31, -24.468), (20.984, 5.779, -24.854), (16.2, 3.7, -24.994), (16.014, 2.95, -21.8),
          (15.637, 3.531, -19.385), (22.152, 3.759, -18.731)]
LAMP = [(14.757, 5.469, -24.943), (12.903, 6.192, -21.342), (20.664, 6.326, -21.555), (26.024, 5.439, -21.555),
        (25.113, 2.880013, -22.707), (19.146, 2.902, -21.534), (19.146, 3.577, -20.564), (16.699, 3.049, -14.798),
        (15.937, 8.048, -21.196), (13.135, 8.048, -21.147)]
spots = []
for label, table in (("key", KEY), ("hammer", HAMMER), ("flashlight", LAMP)):
    for i, p in enumerate(table, 1):
        spots.append({"name": f"spot_{label}_{i}", "position": list(p)})

# --------------------------------------------------------------------------------------------
# Items: dynamic bodies lying at spot 1 each (the placement moves them at load).

items = [
    {"name": "voti", "position": list(KEY[0]),
     "components": [{"type": "Rigidbody", "mass": 0.1}, {"type": "BoxCollider", "size": [0.12, 0.04, 0.05]}],
     "children": [visual("voti_mesh", [0, 0, 0], [0.12, 0.04, 0.05], [0.85, 0.72, 0.2, 1])]},
    # The hammer: its handle on the hammer itself, its head a child with the second collider;
    # both bottoms lie 0.05 below the pivot.
    {"name": "haamer", "position": list(HAMMER[0]),
     "components": [{"type": "Rigidbody", "mass": 0.6},
                    {"type": "BoxCollider", "size": [0.3, 0.04, 0.04], "center": [0.0, -0.03, 0.0]}],
     "children": [
         visual("haamer_mesh", [0, -0.03, 0], [0.3, 0.04, 0.04], [0.5, 0.33, 0.18, 1]),
         {"name": "haamer2collider", "position": [0.14, 0, 0],
          "components": [{"type": "BoxCollider", "size": [0.05, 0.1, 0.14]}],
          "children": [visual("haamer_head_mesh", [0, 0, 0], [0.05, 0.1, 0.14], [0.35, 0.35, 0.38, 1])]}]},
    # The flashlight lies along z; its light shines along its forward.
    {"name": "taskulamp", "position": list(LAMP[0]),
     "components": [{"type": "Rigidbody", "mass": 0.3}, {"type": "BoxCollider", "size": [0.14, 0.14, 0.25]}],
     "children": [
         visual("taskulamp_mesh", [0, 0, 0], [0.12, 0.125, 0.12], [0.15, 0.15, 0.18, 1], shape="cylinder",
                rotation=[90, 0, 0]),
         {"name": "taskulambilight", "position": [0, 0, 0.13],
          "components": [{"type": "Light", "light_type": "spot", "color": [1.0, 0.95, 0.8], "intensity": 2.5,
                          "range": 14, "spot_angle": 40, "spot_softness": 0.6, "shadows": True}]}]},
]

# --------------------------------------------------------------------------------------------
# The bear: stands on the mesh with its pivot 1.5 above the floor (its feet on the floor at
# -1.5). Parts are local to it (it faces its +z, its left is -x); the animators sit on the parts
# that the rules name, each placed at its joint (hip, shoulder, neck) so that the motion script
# (BearMotion) turns a limb about it. The pieces are meshes only: the bear's colliders are the
# box on its object and the triggers below.

BEAR_START = [24.5, B + 1.5, -17.2]
BEAR_FUR = [0.46, 0.29, 0.15, 1]
BEAR_TAN = [0.78, 0.60, 0.40, 1]        # muzzle, belly, inner ears, paw and foot pads
BEAR_DARK = [0.04, 0.025, 0.02, 1]      # eyes and nose
BEAR_BOW = [0.55, 0.05, 0.06, 1]


def fur(name, pos, scale, shape="sphere", color=None, rotation=None):
    return visual(name, pos, scale, color or BEAR_FUR, shape=shape, rotation=rotation)


def part(name, pos, meshes, components=()):
    return {"name": name, "position": r3(pos), "components": list(components), "children": meshes}


def one_state(state):
    return {"type": "Animator", "states": [{"name": state, "length": 1.0}]}


def leg(name, x):
    return part(name, [x, -0.85, 0.0], [
        fur(name + "_mesh", [0, -0.3, 0], [0.3, 0.3, 0.3], shape="capsule"),
        fur(name + "_foot", [0, -0.56, 0.07], [0.32, 0.18, 0.42]),
        fur(name + "_pad", [0, -0.55, 0.26], [0.22, 0.13, 0.04], color=BEAR_TAN),
    ], components=[one_state("konnib")])


def arm(name, x, side, animator):
    # Hangs from the shoulder, a little out from the body.
    return part(name, [x, -0.02, 0.02], [
        fur(name + "_mesh", [side * 0.05, -0.26, 0], [0.22, 0.28, 0.22], shape="capsule",
            rotation=[0, 0, side * 10]),
        fur(name + "_paw", [side * 0.1, -0.52, 0.02], [0.24, 0.24, 0.24]),
        fur(name + "_pad", [side * 0.1, -0.56, 0.12], [0.14, 0.12, 0.04], color=BEAR_TAN),
    ], components=[animator])


karu = {
    "name": "karu", "position": BEAR_START, "rotation": [0, -90, 0],
    "components": [
        {"type": "NavAgent", "speed": 2.5, "acceleration": 1, "angular_speed": 50, "stopping_distance": 0,
         "base_offset": BEAR_OFFSET, "radius": 0.4, "height": 2.2},
        {"type": "Rigidbody", "mass": 150, "is_kinematic": True, "use_gravity": False},
        {"type": "BoxCollider", "size": [0.8, 2.2, 0.9], "center": [0, -0.4, 0]},
        # The steps: heard across a floor, louder as the bear comes.
        {"type": "AudioSource", "clip": "karu_sammud", "loop": True, "range": 22},
    ],
    "children": [
        # The body: a round belly with a lighter patch, a bow at the neck.
        part("konnib", [0, -0.35, 0], [
            fur("konnib_mesh", [0, 0, 0], [0.86, 1.0, 0.72]),
            fur("konnib_belly", [0, -0.08, 0.24], [0.56, 0.66, 0.26], color=BEAR_TAN),
            visual("konnib_bow_l", [-0.09, 0.43, 0.3], [0.16, 0.1, 0.06], BEAR_BOW, rotation=[0, 0, 18]),
            visual("konnib_bow_r", [0.09, 0.43, 0.3], [0.16, 0.1, 0.06], BEAR_BOW, rotation=[0, 0, -18]),
            visual("konnib_bow_knot", [0, 0.43, 0.33], [0.06, 0.07, 0.05], BEAR_BOW),
        ], components=[one_state("konnib")]),
        # The head: round ears with light insides, a pale muzzle with the nose, dark eyes.
        part("konnib1", [0, 0.45, 0], [
            fur("konnib1_mesh", [0, 0, 0], [0.7, 0.64, 0.62]),
            fur("korv_v", [-0.27, 0.27, -0.02], [0.22, 0.22, 0.1]),
            fur("korv_p", [0.27, 0.27, -0.02], [0.22, 0.22, 0.1]),
            fur("korv_v_sisu", [-0.27, 0.27, 0.03], [0.13, 0.13, 0.02], color=BEAR_TAN),
            fur("korv_p_sisu", [0.27, 0.27, 0.03], [0.13, 0.13, 0.02], color=BEAR_TAN),
            fur("koon", [0, -0.1, 0.25], [0.3, 0.22, 0.2], color=BEAR_TAN),
            fur("nina", [0, -0.04, 0.34], [0.12, 0.08, 0.07], color=BEAR_DARK),
            fur("silm_v", [-0.13, 0.07, 0.27], [0.08, 0.09, 0.05], color=BEAR_DARK),
            fur("silm_p", [0.13, 0.07, 0.27], [0.08, 0.09, 0.05], color=BEAR_DARK),
        ], components=[one_state("konnib")]),
        leg("uksjalg", -0.22),
        leg("teinejalg", 0.22),
        arm("loob", -0.36, -1, {
            "type": "Animator",
            "parameters": [{"name": "loob", "type": "trigger"}],
            "states": [{"name": "karukonnib", "length": 1.0}, {"name": "karuloob", "tag": "loob", "length": 0.8}],
            "transitions": [{"from": "any", "to": "karuloob", "conditions": [{"parameter": "loob", "mode": "if"}]}]}),
        arm("lopuslehvitab", 0.36, 1, {
            "type": "Animator",
            "parameters": [{"name": "seisab", "type": "bool"}],
            "states": [{"name": "karukonnib", "length": 1.0}, {"name": "lehvitab", "length": 1.0}],
            "transitions": [
                {"from": "karukonnib", "to": "lehvitab", "conditions": [{"parameter": "seisab", "mode": "if"}]},
                {"from": "lehvitab", "to": "karukonnib", "conditions": [{"parameter": "seisab", "mode": "ifnot"}]}]}),
        # The snout's trigger, which the basement trigger knows by name (the nose drawn on the
        # head covers it).
        {"name": "Sphere.006", "position": [0, 0.42, 0.34],
         "components": [{"type": "SphereCollider", "radius": 0.12, "is_trigger": True}]},
        # The marker that holds a laser dark while the bear walks through it.
        {"name": "karukoht", "position": [0, -0.5, 0],
         "components": [{"type": "SphereCollider", "radius": 0.35, "is_trigger": True}]},
        # What the bear notices: 3 m around, a little more ahead, at the height of its own floor.
        {"name": "karuvaade", "position": [0, 0, 0],
         "components": [{"type": "BoxCollider", "is_trigger": True, "size": [6.0, 1.7, 6.0], "center": [0, -0.6, 1.0]}]},
        # The growl, now and then, from the first frame of the night: built switched off, the
        # night's setup switches it on.
        {"name": "bearaudiosource2", "position": [0, 0.4, 0],
         "components": [{"type": "AudioSource", "clip": "karu_urin", "loop": True, "play_on_awake": True,
                         "range": 18, "enabled": False}]},
    ],
}

# --------------------------------------------------------------------------------------------
# Lasers: "laser1" holds the basement beams, "laserkaks" the main floor's.


def beam(name, x0, x1, y0, y1, z0, z1, sounds=()):
    o = {"name": name, "position": r3([(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]),
         "scale": r3([x1 - x0, y1 - y0, z1 - z0]),
         "components": [{"type": "BoxCollider", "is_trigger": True},
                        {"type": "MeshRenderer", "shape": "box", "color": [1.0, 0.05, 0.05, 0.45],
                         "emission": [0.9, 0.0, 0.0]},
                        {"type": "AudioSource", "clip": "laser_surin", "loop": True, "play_on_awake": True,
                         "volume": 0.4, "range": 5}]}
    if sounds:
        o["children"] = list(sounds)
    return o


def own_sounds():
    """A beam's own burning sound and hum, at its centre: while the player burns in one beam,
    another beam of the kind that is lit hums where it stands, and that beam alone."""
    return (loop_sound("korbeb", "laser_korb", [0, 0, 0], muted=True),
            loop_sound("norm", "laser_hum", [0, 0, 0]))


def loop_sound(name, clip, at, muted=False):
    """A looping sound at `at` in its parent's frame: a kind's own, between its two beams, or a
    beam's own, at its centre."""
    o = {"name": name, "position": r3(at),
         "components": [{"type": "AudioSource", "clip": clip, "loop": True, "play_on_awake": True, "range": 12}]}
    if muted:
        o["components"][0]["mute"] = True
    return o


lasers = [
    {"name": "laser1", "children": [
        beam("laser1_uks", 17.1, 18.4, B + 0.15, B + 1.45, -21.03, -20.97, own_sounds()),    # the boiler room doorway
        beam("laser1_ruum", 20.77, 20.83, B + 0.15, B + 1.45, -20.9, -15.25, own_sounds()),  # across the stair room
    ]},
    {"name": "laserkaks", "children": [
        beam("laser2_koridor", 13.47, 13.53, M + 0.15, M + 1.45, -17.0, -13.75),   # across the hall
        beam("laser2_magamistuba", 8.17, 8.23, M + 0.15, M + 1.45, -20.7, -17.15),  # across bedroom 1
        loop_sound("laser2korbeb", "laser_korb", [10.85, M + 0.8, -17.15], muted=True),
        loop_sound("laser2norm", "laser_hum", [10.85, M + 0.8, -17.15]),
    ]},
]

# --------------------------------------------------------------------------------------------
# Lights: one a room, and the flickering bulb of the basement stair room.


WARM = (1.0, 0.78, 0.52)
CEIL_B, CEIL_M, CEIL_U = M - SLAB - 0.012, U - SLAB - 0.012, UPPER_CEIL - 0.012


def lamp(name, pos, rng=7.0, intensity=1.0, color=(1.0, 0.85, 0.6)):
    return {"name": name, "position": r3(pos),
            "components": [{"type": "Light", "light_type": "point", "color": list(color), "intensity": intensity, "range": rng}]}


def ceiling_lamp(name, x, z, ceiling_y, rng=7.0, intensity=1.0, color=WARM):
    """A ceiling lamp: its shade stays with the house, its light and lit bulb hang under it."""
    decor.extend(shade(name, x, z, ceiling_y))
    o = lamp(name, [x, ceiling_y - 0.36, z], rng, intensity, color)
    o["children"] = [bulb(name, [0, 0.02, 0], color)]
    return o


# The house lights hang under the object tagged "kood", which the lights-out hides, with the code
# painted on the basement wall that only shows while they are on.
lights = {"name": "koodpeal", "tag": "kood", "children": [
    visual("kood_digits", [15.06, 4.0, -17.0], [0.01, 0.35, 0.9], [0.9, 0.85, 0.2, 1], emission=[0.6, 0.55, 0.1]),
    ceiling_lamp("tuli_esik", 8.0, -16.0, CEIL_M),
    ceiling_lamp("tuli_koridor", 16.0, -16.0, CEIL_M),
    ceiling_lamp("tuli_magamistuba", 8.5, -19.0, CEIL_M),
    ceiling_lamp("tuli_kabinet", 8.5, -23.0, CEIL_M),
    ceiling_lamp("tuli_elutuba", 16.0, -21.5, CEIL_M, rng=9),
    ceiling_lamp("tuli_soogituba", 23.0, -17.5, CEIL_M),
    ceiling_lamp("tuli_kook", 23.0, -23.2, CEIL_M, color=(1.0, 0.93, 0.82)),
    ceiling_lamp("tuli_katlaruum", 20.5, -23.0, CEIL_B, intensity=0.7, color=(1.0, 0.74, 0.45)),
    ceiling_lamp("tuli_ylakorrus", 13.0, -15.5, CEIL_U),
    ceiling_lamp("tuli_magamistuba2", 9.3, -20.5, CEIL_U),
    ceiling_lamp("tuli_mangutuba", 14.8, -20.5, CEIL_U),
    ceiling_lamp("tuli_vannituba", 5.6, -20.5, CEIL_U, intensity=0.6, color=(0.95, 0.96, 1.0)),
]}
# The flickering bulb of the stair room; its script's field names it.
light = lamp("light", [19.0, B + 2.1, -17.8], rng=8, intensity=1.2, color=(0.9, 0.9, 1.0))

ROACH = [0.17, 0.08, 0.035, 1]
ROACH_DARK = [0.06, 0.035, 0.02, 1]


def cockroach_meshes():
    """A cockroach about 9 cm long facing +z: a glossy oval back, the shield behind the head,
    three pairs of splayed legs and two long feelers."""
    out = [visual("CockroachPrefab_mesh", [0, 0.012, -0.005], [0.048, 0.02, 0.085], ROACH, shape="sphere"),
           visual("CockroachPrefab_shield", [0, 0.013, 0.034], [0.04, 0.016, 0.026], ROACH_DARK, shape="sphere"),
           visual("CockroachPrefab_head", [0, 0.008, 0.05], [0.018, 0.012, 0.014], ROACH_DARK, shape="sphere")]
    for i, (z, yaw) in enumerate(((0.022, -25), (0.0, 0), (-0.022, 25))):
        out.append(visual(f"CockroachPrefab_legs{i + 1}", [0, 0.005, z], [0.085, 0.003, 0.004], ROACH_DARK,
                          rotation=[0, yaw, 0]))
    for side in (-1, 1):
        out.append(visual(f"CockroachPrefab_feeler{'lr'[side > 0]}", [side * 0.014, 0.01, 0.085],
                          [0.002, 0.002, 0.07], ROACH_DARK, rotation=[-8, side * 20, 0]))
    return out


# The cockroaches of the boiler room: the swarm (switched on when the player walks in through
# the doorway) and the template its insects are copied from.
swarm = [
    {"name": "_Insects", "position": [21.5, B + 0.01, -23.0]},
    {"name": "CockroachPrefab", "active": False, "position": [21.5, B + 0.01, -23.0],
     "components": [{"type": "Animator", "parameters": [{"name": "idle", "type": "int"}],
                     "states": [{"name": "walk", "tag": "Walk"}, {"name": "rest", "tag": "Idle", "length": 0.5}],
                     "transitions": [{"from": "walk", "to": "rest", "conditions": [{"parameter": "idle", "mode": "equals", "value": 1}]},
                                     {"from": "rest", "to": "walk", "exit_time": 1}]}],
     "children": cockroach_meshes()},
]

# The sounds of what the player does (the padlock, the knock, a dropped item landing, the
# death) and the house's night ambience ride on the player, so they are heard as they are.
sounds = {"name": "helid", "children": [
    {"name": n, "components": [{"type": "AudioSource", "clip": c}]}
    for n, c in (("ukslahtilukk", "lukk_lahti"), ("haamerkopsib", "haamer_kops"),
                 ("asikukup", "asi_kukub"), ("surebs", "surm"))] + [
    {"name": "oine_maja", "components": [{"type": "AudioSource", "clip": "oine_maja", "loop": True,
                                          "play_on_awake": True, "volume": 0.35}]}]}

# --------------------------------------------------------------------------------------------
# The player's rig, as it was, standing in bedroom 1; the rules' object "kaed" with its reach.

PLAYER_START = [6.2, M + 0.8, -19.7]

player = {
    "name": "Player", "tag": "Player", "position": PLAYER_START, "rotation": [0, 90, 0],
    "components": [
        {"type": "Rigidbody", "mass": 70, "freeze_rotation": True},
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.6},
        {"type": "PlayerMoveController", "leftController": "leftController"},
        {"type": "myscript", "touchfield": "touchfield"},
        {"type": "FirstPersonBody", "camera": "Player/MainCamera"}],
    "children": [
        # The eye; under a bed it lies low, beneath the bed's frame (HidingView).
        {"name": "MainCamera", "position": [0.0, 0.7, 0.0],
         "components": [{"type": "Camera"}, {"type": "HidingView", "underBedHeight": 0.3}]},
        # The rules' object: the hands' reach (a sphere of 1.4 around a point 0.6 above the
        # floor), the heartbeat and the crosshair. Carried items hang on its parent, the player.
        {"name": "kaed", "position": [0.0, -0.2, 0.0],
         "components": [{"type": "SphereCollider", "radius": 1.4, "is_trigger": True},
                        {"type": "AudioSource", "clip": "sudamelook"},
                        {"type": "SpriteRenderer", "sprite": "sihik", "color": [1, 1, 1, 0.6]}]},
        # Hand anchors: right of and ahead of the chest.
        {"name": "votikatte", "position": [0.3, 0.55, 0.45]},
        {"name": "taskukatte", "position": [0.32, 0.5, 0.5]},
        {"name": "kuhuliigub", "position": [0.32, 0.45, 0.5], "rotation": [0, -90, 0]},
        sounds,
    ],
}

# --------------------------------------------------------------------------------------------
# The canvas: look area, joystick, the context buttons (hidden by the rules at start), mask.

# Context buttons: a column along the right edge and short rows at the bottom and the top,
# clear of the middle of the look area (where a drag starts) and of the joystick.
BUTTONS = [  # name, label, centre x, centre y (reference pixels, origin top left)
    ("asimaha", "DROP", 1770, 945), ("haameractive", "PICK UP", 1770, 815), ("voodialla", "HIDE", 1770, 685),
    ("voodialtvalja", "COME OUT", 1770, 555), ("roosteskastopen", "GET IN", 1770, 425),
    ("kastistvalja", "GET OUT", 1770, 295), ("lukkmaha", "UNLOCK", 1770, 165),
    ("haamrigatoo", "KNOCK OUT", 1470, 165),
    ("tuledkustu", "LIGHTS OFF", 1470, 945), ("mikrolahti", "OPEN", 1170, 945), ("koogikapplahti", "OPEN", 870, 945),
    ("kappi", "HIDE", 1170, 165), ("kapistvalja", "COME OUT", 870, 165), ("roostesuk3openas", "OPEN", 570, 165),
]


def button(name, label, x, y):
    return {"name": name, "tag": "nupp", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0.5, 0.5],
         "position": [x, y], "size": [280, 115]},
        {"type": "Image", "color": [0.08, 0.08, 0.1, 0.8]},
        {"type": "Button"}],
        "children": [{"name": name + "_label", "components": [
            {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
            {"type": "Text", "text": label, "font_size": 42, "color": [1, 1, 1, 1], "alignment": "center"}]}]}


canvas = {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "touchfield", "components": [
        {"type": "RectTransform", "anchor_min": [0.5, 0.0], "anchor_max": [1.0, 1.0], "size": [0, 0]},
        {"type": "PointerArea"}, {"type": "uus"}]},
    {"name": "leftController", "components": [
        {"type": "RectTransform", "anchor_min": [0.0, 1.0], "anchor_max": [0.0, 1.0], "pivot": [0.5, 0.5],
         "position": [260, -260], "size": [300, 300]},
        {"type": "Image", "sprite": "joystick", "color": [1.0, 1.0, 1.0, 0.35]},
        {"type": "Joystick", "handle_range": 120}]},
] + [button(*b) for b in BUTTONS] + [
    {"name": "mask", "components": [
        {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
        {"type": "Image", "sprite": "mask", "color": [0.0, 0.0, 0.0, 0.55], "raycast_target": False}]},
]}

# --------------------------------------------------------------------------------------------

objects = [
    {"name": "NavMesh", "components": [
        {"type": "NavMeshSettings", "agent_radius": 0.4, "agent_height": 1.6, "agent_max_climb": 0.4,
         "agent_max_slope": 45, "max_agents": 4}]},
    {"name": "spawner"},
    items[0], items[1], items[2],
    group("basement", basement),
    group("main_floor", main),
    group("upper_floor", upper),
    group("outside", outside),
    group("decor", decor),
    group("fixtures", fixtures),
    group("zones", zones),
    group("waypoints", waypoints),
    group("spots", spots),
    group("rooms", rooms),
    lasers[0], lasers[1],
    lights, light,
    swarm[0], swarm[1],
    karu,
    player,
    canvas,
]


def dump(obj, indent=0):
    """JSON with one line per leaf object, nested lists of objects indented."""
    pad = "  " * indent
    if isinstance(obj, dict) and ("children" in obj or "objects" in obj):
        key = "children" if "children" in obj else "objects"
        head = {k: v for k, v in obj.items() if k != key}
        inner = json.dumps(head, separators=(", ", ": "))[:-1]
        if inner != "{":
            inner += ", "
        lines = [pad + inner + f'"{key}": [']
        kids = obj[key]
        for i, k in enumerate(kids):
            lines.append(dump(k, indent + 1) + ("," if i + 1 < len(kids) else ""))
        lines.append(pad + "]}")
        return "\n".join(lines)
    return pad + json.dumps(obj, separators=(", ", ": "))


HEADER = """// The house, where one night is played: a basement (floor top 2.80), the main floor (5.35) and
// an upper floor (7.86) over its west part, with stairs between them; outside, level ground at the
// main floor's height. World axes: x east, y up, z north.
//
// Basement, under the east half: the stair room (stairs up along the north wall, the workbench,
// the flickering bulb, the waypoint "kelder") and, through a doorway, the boiler room with the
// rusty box. Main floor: the hall along the north wall with the outer door "valisuks" at its west
// end and both stairs, bedroom 1 with bed 1, the study, the living room, the east hall and the
// kitchen ("kook", the microwave, the cabinet "koogikapp2", the light switch "nupp" outside its
// door). Upper floor: the hall ("uleminekorrus"), bedroom 2 with beds 2 and 3, a bathroom and a
// playroom. Static boxes carry their size in their scale; walkable ones make the navigation mesh.
// Trigger zones are invisible boxes named as the game names them; item spots are empty markers
// under "spots". Written by tools/house/gen_house.py; edit the generator, not this file.
"""


# --------------------------------------------------------------------------------------------
# Wiring: the script components per object, for the scripts of the rules, the bear, the
# placement, the small house scripts and the lasers.

btns = {b[0]: b[0] for b in BUTTONS}
ontrigger = {"type": "ontrigger",
             "pohimangija": "Player", "pohimangijabody": "Player", "maincamera": "Player/MainCamera",
             "maincamerabody": "Player", "joystick": "leftController", "mask": "mask",
             "karu": "karu", "teddyagent": "karu", "bearaudiosource2": "karu/bearaudiosource2", "liigub": "karu",
             "konnib": "karu/konnib", "konnib1": "karu/konnib1", "uksjalg": "karu/uksjalg",
             "teinejalg": "karu/teinejalg", "loob": "karu/loob", "lopuslehvitab": "karu/lopuslehvitab",
             "pohivoti": "voti", "votibody": "voti", "voticollider": "voti", "votikatte": "Player/votikatte",
             "haamer": "haamer", "haamerbody": "haamer", "haamercollider": "haamer",
             "haamer2collider": "haamer/haamer2collider", "kuhuliigub": "Player/kuhuliigub",
             "taskulamp": "taskulamp", "taskulambibody": "taskulamp", "taskulampcollider": "taskulamp",
             "taskulambilight": "taskulamp/taskulambilight", "taskukatte": "Player/taskukatte",
             "pulkise": "takistus", "pulk": "takistus",
             "koogiuks": "koogiuks", "koogiukskeerleb": "koogiukskeerleb",
             "mirkokaas": "mirkokaas", "mikrokeerleb": "mikrokeerleb",
             "pogenemisuks": "valisuks", "pogenemisukskeerleb": "pogenemisukskeerleb",
             "kuhuvaatab": "kuhuvaatab", "laser1": "laser1", "laserkaks": "laserkaks",
             "ukslahtilukk": "ukslahtilukk", "haamerkopsib": "haamerkopsib", "asikukup": "asikukup",
             "surebs": "surebs", "laser2korbeb": "laserkaks/laser2korbeb"}
ontrigger.update(btns)

wiring = {
    "kaed": [ontrigger],
    "karu": [{"type": "enemychase", "player": "Player", "kook": "kook", "kelder": "kelder",
              "uleminekorrus": "uleminekorrus", "haamers": "haamer", "votis": "voti", "lamps": "taskulamp"}],
    "spawner": [{"type": "spawner", "pohivoti": "voti", "haamer": "haamer", "taskulamp": "taskulamp"}],
    "keldrikood": [{"type": "keldrikood"}],
    "light": [{"type": "flickering", "light": "light"}],
    "_Insects": [{"type": "Insects", "enabled": False, "TheNumberCockroach": 10, "Size": 1, "SpawnEqualsSize": True,
                  "SpeedMove": 0.35, "Mode": 0, "MinX": 18.3, "MaxX": 25.8, "MinZ": -24.6, "MaxZ": -21.6,
                  "Cockroach": [None] * 10, "CockroachPrefab": "CockroachPrefab", "RandomSize": True, "MinSize": 0.7,
                  "MaxSize": 1.3, "TimeDestroy": 10}],
    "CockroachPrefab": [{"type": "InsetChild", "SpeedRotate": 4, "DistanceStop": 0.15, "NameParametrIdle": "idle",
                         "TagAnimationIdle": "Idle", "_Animator": "CockroachPrefab"}],
    "prussakad": [{"type": "InsetCollider", "_Insects": "_Insects", "OnInsectsTrigger": True, "NameTagPlayer": "Player"}],
    "konnib1": [{"type": "pealiigub"}],
}
wiring["karu"].append({"type": "BearMotion", "konnib": "karu/konnib", "konnib1": "karu/konnib1",
                       "uksjalg": "karu/uksjalg", "teinejalg": "karu/teinejalg", "loob": "karu/loob",
                       "lopuslehvitab": "karu/lopuslehvitab"})
for b in ("laser1_uks", "laser1_ruum"):
    wiring[b] = [{"type": "laser", "pohimangija": "Player", "korbeb": f"laser1/{b}/korbeb", "norm": f"laser1/{b}/norm"}]
for b in ("laser2_koridor", "laser2_magamistuba"):
    wiring[b] = [{"type": "laser2", "pohimangija": "Player", "korbeb": "laserkaks/laser2korbeb",
                  "norm": "laserkaks/laser2norm"}]



def wire(objs, found):
    """Adds each object's script components after its engine components."""
    for o in objs:
        if o["name"] in wiring:
            o.setdefault("components", []).extend(wiring[o["name"]])
            found.add(o["name"])
        wire(o.get("children", []), found)


found = set()
wire(objects, found)
missing = set(wiring) - found
if missing:
    sys.exit(f"gen_house: no objects named {sorted(missing)} for their scripts")

# The night outside the windows and the dark at the far end of a room: a faint blue-black fog.
scene = {"settings": {"ambient": [0.3, 0.3, 0.32], "fog_color": [0.02, 0.022, 0.035], "fog_density": 0.035},
         "objects": objects}
with open(f"{OUT}/mang.json", "w") as f:
    f.write(HEADER)
    f.write(dump(scene) + "\n")
print("ok", len(json.dumps(scene)))
