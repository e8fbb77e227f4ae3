box { // A
  <0, 0, 0>, <8, 8, 8>
  texture {
    T
  }
  scale // expect: scale_without_factor
  rotate 30 // expect: rotate_without_axis
  rotate <0, 0> // expect: rotate_short
}
box { // B
  <0, 0, 0>, <8, 8, 8>
  texture {
    T
  }
  scale <2, 2> // expect: transform_short


}
camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
