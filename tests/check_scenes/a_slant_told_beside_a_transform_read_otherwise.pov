box { // Turned // expect: brush_off_by_square_turn
  <-8, -8, 0>, <8, 8, 8>
  texture {
    T
  }
  rotate 90*z
  scale 2*x // expect: transform_applied_otherwise

}
camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
