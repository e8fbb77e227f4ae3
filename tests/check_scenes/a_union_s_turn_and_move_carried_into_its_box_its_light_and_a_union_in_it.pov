camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
union { // Shelf
  box { // Board
    <0, 0, 0>, <64, 16, 4>
    texture {
      WOOD
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <0, 0, 0>
  }
  union { // Cans
    box { // Can // expect: box_opener_near_miss
      <0, 0, 0>, <8, 8, 16>
      texture {
        TIN
      }
      scale <1, 1, 1>
      rotate <0, 0, 0>
      translate <4, 4, 4>
    }
    translate <16, 0, 0>
  }
light_source {   // Lamp
  <32, 8, 40>
  color rgb <1, 1, 1>
}
  texture {
    DARK
  }
  scale <1, 1, 1>
  rotate <0, 0, 90> // expect: group_transform_not_carried
  translate  <64, 0, 16> // expect: group_transform_not_carried
}
