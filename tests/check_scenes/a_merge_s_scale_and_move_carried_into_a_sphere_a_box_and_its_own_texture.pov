camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
merge { // Lamp post
  box { // Post
    <-4, -4, 0>, <4, 4, 64>
    texture {
      METAL
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <0, 0, 0>
  }
  sphere { // Globe // expect: shape_left_out
    <0, 0, 72>, 8
  }
  texture {
    GLASS
  }
  scale <1, 1, 2> // expect: group_transform_not_carried
  translate  <-32, 32, 0> // expect: group_transform_not_carried
}
