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
#if (0)
#include "missing.inc"
#include "crate.inc"
#end
#declare Crates = union {
#include "crate.inc"
}
#if (USE_CRATES)
#include "crate.inc" // expect: include_places_objects
#end
#declare I = 0;
#while (I < 3)
#include "crate.inc" // expect: include_places_objects
#include "turn.inc"
#declare I = I + 1;
#end
#ifdef (Turned)
box { // PerhapsTurned // expect: in_unknown_branch
  <-64, -64, -16>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
#end
