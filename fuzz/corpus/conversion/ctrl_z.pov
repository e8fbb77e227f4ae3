box { // Box01
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <8, 0, 0>
}
light_source {   // Light01
  <1, 2, 3>
  color rgb <0.7, 1, 1>
}
