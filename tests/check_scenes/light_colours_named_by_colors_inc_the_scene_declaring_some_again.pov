#include "colors.inc"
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
light_source {   // Red
  <0, 0, 64>
  color Red // expect: colour_by_name
}
light_source {   // NoRed
  <0, 0, 64>
  color Green // expect: colour_by_name
}
light_source {   // Grey
  <0, 0, 64>
  color Gray50 // expect: colour_by_name
}
#if (0)
#declare White = rgb 0.25;
#end
light_source {   // WhiteOfColorsInc
  <0, 0, 64>
  color White // expect: colour_by_name
}
#declare White = rgb <0.5, 0.5, 0.5>;
light_source {   // WhiteDeclared
  <0, 0, 64>
  color White // expect: colour_by_name
}
#declare White = White*0.5;
light_source {   // WhiteHalved
  <0, 0, 64>
  color White // expect: colour_by_name
}
