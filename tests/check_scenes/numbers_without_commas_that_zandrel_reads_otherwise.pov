camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
box { // A
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 8>
}
box { // B
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <64 0 0> // expect: transform_without_commas
}
box { // C
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <64 -8 0> // expect: transform_without_commas
}
box { // D
  <0 0 0>, <64 -8 16> // expect: corners_without_commas
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
light_source {   // L
  <64, 0, 0>
  color rgb <0.5 -0.2 1> // expect: colour_brightness_otherwise
}
light_source {   // M
  <64 0 0>
  color rgb <1, 1, 1>
  translate <0, 0, 8> // expect: entity_transforms_not_applied
}
