camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
union { // Walls
  box { // W // expect: brush_off_by_square_turn
    <-144, -8, -16>, <144, 8, 144>
    texture {
      T
    }
    scale <1, 1, 1>
    rotate <0, 0, 90>
    translate <136, 0, 0>
  }
  translate <0, 0, 8> // expect: group_transform_not_carried
}
