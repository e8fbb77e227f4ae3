camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
box { // Short // expect: reader_begins_here
  <0, 0, 0>, <64, 32, 16>
} // expect: record_out_of_step
box { // Lost // expect: opener_read_by_record
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
box { // Two
  <0, 0, 0>, <64, 32, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
}
box { // Cut // expect: scene_ends_inside
  <0, 0, 0>, <8, 8, 8>
  texture {
    box