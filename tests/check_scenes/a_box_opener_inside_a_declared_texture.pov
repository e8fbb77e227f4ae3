camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
#declare Wood = texture {
box { // Old // expect: phantom_in_inner_block
  <0, 0, 0>, <8, 8, 8>
  texture {
    T
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
}
box { // B
  <0, 0, 0>, <8, 8, 8>
  texture {
    T
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
