procedure(rlAdd(a b)
  let((s)
    s = a + b
    s * 2))
