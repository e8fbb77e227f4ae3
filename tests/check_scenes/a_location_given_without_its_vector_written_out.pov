camera {  // Cam
  location 64*x // expect: point_not_a_vector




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
