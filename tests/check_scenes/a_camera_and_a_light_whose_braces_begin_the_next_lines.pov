camera // expect: camera_not_an_opener
{  // Cam
  location  <0, -96, 40>
}
light_source // expect: light_not_an_opener
{   // L
  <0, 0, 64>
  color rgb <1, 1, 1>
}
box { // Floor
  <-64, -64, -16>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
} // expect scene: no_player_start
