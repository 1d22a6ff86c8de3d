# The member vias of the pair of nets a and b in a wires file, read after
# pair_wires.awk: one via each, standing across_x (mil) apart across x and
# across_y across y, and each met by its member's wires on two layers.
# Prints what is wrong, nothing when all holds.
/\(via / {
  name = $0; sub(/.*\(net /, "", name); sub(/[ )].*/, "", name)
  k = ++vias[name]; VX[name, k] = $3 + 0; VY[name, k] = $4 + 0
}
function meets(m, x, y,   c, n) {
  n = 0
  for (c = 1; c <= count[m]; ++c)
    if ((X1[m, c] == x && Y1[m, c] == y) || (X2[m, c] == x && Y2[m, c] == y)) layers[m, L[m, c]] = 1
  for (c = 1; c <= count[m]; ++c) if ((m, L[m, c]) in layers) { n++; delete layers[m, L[m, c]] }
  return n
}
END {
  if (vias[a] != 1 || vias[b] != 1) { printf "%s has %d vias and %s %d, not one each\n", a, vias[a] + 0, b, vias[b] + 0; exit }
  dx = VX[a, 1] - VX[b, 1]; dy = VY[a, 1] - VY[b, 1]
  if (dx < 0) dx = -dx
  if (dy < 0) dy = -dy
  if (dx != across_x * scale || dy != across_y * scale)
    printf "the vias of %s and %s stand %g and %g mil apart across x and y, not %g and %g\n", a, b, dx / scale, dy / scale, across_x, across_y
  if (meets(a, VX[a, 1], VY[a, 1]) != 2) printf "the wires of %s do not meet its via on both layers\n", a
  if (meets(b, VX[b, 1], VY[b, 1]) != 2) printf "the wires of %s do not meet its via on both layers\n", b
}
