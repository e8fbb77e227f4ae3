// Written by hand: the usual mistakes, the shapes zandrel skips and a wall that
// the cut toward zero slants. Run zandrel-check on it to see each one named.

camera { // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}

Box { // Floor
  <-144, -144, -16>, <144, 144, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}

box { // Wall
  <-144, -8, -16>, <144, 8, 144>
  texture {
    WALL_STONE
  }
	scale <1, 1, 1.5>
  rotate <0, 0, 0>
  translate <0, 136, 0>
}

box { // Crate
  <0, 0, 0>, <32, 32, 32>
  texture { CRATE_WOOD }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <-96, -96, 0>
}
box { // Pillar
  <-8, -8, 0>, <8, 8, 80>
  texture {
    PILLAR_2
  }
  scale <1, 1, 1>
  rotate 45*z
  translate  <64, 64, 0>
}

union { // Shelf
  box { // Board
    <0, 0, 0>, <64, 16, 4>
    texture {
      WOOD_PLANK
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <0, 0, 0>
  }
  translate <-64, 112, 48>
}

light_source {   // Lamp
  <0, 0, 112>
  color rgb <0, 0, 1>
}

box { // WallEast
  <-144, -8, -16>, <144, 8, 144>
  texture {
    WALL_STONE
  }
  scale <1, 1, 1>
  rotate 90*z
  translate  <136, 0, 0>
}

sphere { // Orb
  <0, 0, 40>, 8
  pigment { color rgb <1, 0.8, 0.2> }
}

plane { z, -64
  pigment { color rgb <0, 0, 0> }
}
