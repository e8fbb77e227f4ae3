light_source {   // Light01
  <1, 2, 3>
  color rgb <0.7, 1, 1>
}
camera {  // Camera01
  location  <10.7, -3.2, 5>
  direction <0, 1, 0>
  up <0, 0, 1>
  right <1.33, 0, 0>
  look_at <0, 0, 0>
}
light_source {   // Light01
  <1, 2, 3>
  color rgb <0.7, 1, 1>
}
