box { // Wall
  <0, 0, 0>, <8, 8, 8>
  texture {
    T
  }
  translate 8 // expect: translate_number_alone
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
