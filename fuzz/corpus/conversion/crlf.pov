box { // Box01
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <8, 0, 0>
}
camera {  // Camera01
  location  <10.7, -3.2, 5>
  direction <0, 1, 0>
  up <0, 0, 1>
  right <1.33, 0, 0>
  look_at <0, 0, 0>
}
