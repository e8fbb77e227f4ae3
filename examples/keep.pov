// Moray export: keep.mdl
// A small sealed keep: floor, ceiling, four walls, a turned pillar, two
// stacked crates, a gate and a ledge, lit by a lamp and two torches.

#version 3.7;

#include "colors.inc"
#include "textures.inc"

global_settings { assumed_gamma 1.0 }

// The materials, named as the map's textures are.
#declare FLOOR_1 = texture { pigment { color rgb <0.45, 0.4, 0.35> } }
#declare CEILING_1 = texture { pigment { color rgb <0.35, 0.33, 0.3> } }
#declare WALL_STONE = texture { pigment { color rgb <0.6, 0.58, 0.52> } }
#declare PILLAR_2 = texture { pigment { color rgb <0.55, 0.3, 0.22> } }
#declare CRATE_WOOD = texture { pigment { color rgb <0.6, 0.42, 0.22> } }
#declare DOOR_IRON = texture { pigment { color rgb <0.3, 0.3, 0.33> } finish { specular 0.4 } }
#declare WOOD_PLANK = texture { pigment { color rgb <0.5, 0.34, 0.2> } }

camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}

light_source {   // Light01
  <0, 0, 112>
  color rgb <0.6, 0.6, 0.5>
}

light_source {   // Torch01
  <-96, 96, 64>
  color rgb <0.35, 0.2, 0.1>
}

box { // Floor
  <-144, -144, -16>, <144, 144, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}

box { // Ceiling
  <-144, -144, 128>, <144, 144, 144>
  texture {
    CEILING_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}

box { // WallNorth
  <-1, -0.0625, -0.125>, <1, 0.0625, 1.125>
  texture {
    WALL_STONE
  }
  scale <144, 128, 128>
  rotate <0, 0, 0>
  translate  <0, 136, 0>
}

box { // WallSouth
  <-144, -8, -16>, <144, 8, 144>
  texture {
    WALL_STONE
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate -136*y
}

box { // WallEast
  <-8, -144, -16>, <8, 144, 144>
  texture {
    WALL_STONE
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <136, 0, 0>
}

box { // WallWest
  <-8, -144, -16>, <8, 144, 144>
  texture {
    WALL_STONE
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate -136*x
}

box { // Pillar
  <-1, -1, 0>, <1, 1, 10>
  texture {
    PILLAR_2
  }
  scale 8
  rotate 45*z
  translate  <64, 64, 0>
}

union { // Crates
  box { // Crate01
    <0, 0, 0>, <32, 32, 32>
    texture {
      CRATE_WOOD
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <-48, 96, 0>
  }
  box { // Crate02
    <0, 0, 0>, <24, 24, 24>
    texture {
      CRATE_WOOD
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <-44, 100, 32>
  }
}

box { // Gate
  <-24, -12, 0>, <24, 12, 72>
  texture {
    DOOR_IRON
  }
  rotate <0, 0, 0>
  translate  <0, -120, 0>
  scale <1, 1, 1>
}

box { // Ledge
  <-96, 128, 56>, <-128, 96, 48>
  texture {
    WOOD_PLANK
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, -8, 0>
}

light_source {   // Torch02
  <96, -96, 64>
  color rgb <0.35, 0.2, 0.1>
}
