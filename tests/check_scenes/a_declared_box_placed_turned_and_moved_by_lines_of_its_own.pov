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
#declare Crate =
box { // Crate // expect: declared_never_placed
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
object { Crate // expect: placement_of_declared_boxes
  rotate <0, 0, 90>
  translate <64, 0, 0>
}
