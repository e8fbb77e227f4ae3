box { // Floor
  <-64, -64, -16>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
#declare Lens = 1; camera {  // Camera01 // expect: camera_not_first_on_line
  location  <0, -96, 40>
} // expect scene: no_player_start
