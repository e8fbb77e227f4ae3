#include "colors.inc"
#include "lamps.inc"
camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
box { // Floor
  <-64, -64, -16>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
light_source {   // Lamp
  <0, 0, 64>
  color White // expect: colour_by_name
}
