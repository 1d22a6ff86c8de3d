alEarly(1)
procedure(alEarly(x) x + 1)
