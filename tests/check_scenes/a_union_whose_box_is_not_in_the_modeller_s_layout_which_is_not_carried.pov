camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
union { // Crates
  box { // A
    <0, 0, 0>, <8, 8, 8>
    texture {
      T
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <0, 0, 0>
  }
  box { // B
    <0, 0, 0>, <8, 8, 8>
    texture {
      T
    }
    matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 16, 0, 0> // expect: transform_never_applied
    rotate <0, 0, 0>
    translate <0, 0, 0>
  }
  translate  <64, 0, 0> // expect: group_transform_not_carried
}
