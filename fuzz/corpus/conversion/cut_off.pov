box { // B
  <-4, 0, 0>, <60, 32, 16>
  texture {
    T
  }
  translate  <4, 0, 0>