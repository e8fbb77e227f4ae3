box { // Shifted // expect: brush_off_by_square_turn
  <0, 8, 0>, <16, 24, 16>
  texture {
    T
  }
  rotate 90*z


}
camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
