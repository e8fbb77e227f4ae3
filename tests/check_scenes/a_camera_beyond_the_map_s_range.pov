camera {  // Cam // expect: entity_out_of_range
  location  <0, 0, 40000>




}
box { // A
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
