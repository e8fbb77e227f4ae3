box { // Plank // expect: brush_flat
  <0, 0, 0>, <64, 0.5, 64>
  texture {
    T
  }



}
box { // Far
  <0, 0, 0>, <64, 64, 8>
  texture {
    T
  }
  translate  <40000, 0, 0> // expect: brush_out_of_range


}
box { // Turned // expect: brush_off_by_square_turn
  <-8, -8, 0>, <8, 8, 8>
  texture {
    T
  }
  rotate 90*z


}
box { // Leaning
  <-8, -8, 0>, <8, 8, 8>
  texture {
    T
  }
  rotate 45*z


}
box { // Sliver // expect: brush_flat
  <0, 0, 0>, <2, 1, 1>
  texture {
    T
  }
  rotate 45*z


}
camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
