box { // Box01
  <64, 32, 16>, <0, 0, 0>
  texture {
    WALL_A
  }
  scale <-1, 1, 1e39>
  rotate <0, 0, 0>
  translate  <8, 0, 0>
}
