union {
  box { // Box02
    <0, 0, 0>, <16, 16, 16>
    texture {
      CRATE
    }
    scale 2
    rotate 30*z
    translate 8*x
  }
}
