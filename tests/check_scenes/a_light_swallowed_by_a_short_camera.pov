camera {  // Cam // expect: reader_begins_here
  location  <0, -96, 40>
  up <0, 0, 1>
}
light_source {   // Lamp // expect: opener_read_by_record
  <0, 0, 64>
  color rgb <1, 1, 1>
}
box { // A
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
