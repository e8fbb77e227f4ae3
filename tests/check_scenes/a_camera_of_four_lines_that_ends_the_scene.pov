box { // Floor
  <-64, -64, -16>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
camera {  // Camera01
  location  <0, -96, 40>
  look_at <0, 0, 32>
}
