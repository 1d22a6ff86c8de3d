# Where a pair narrows, read from a wires file: the member's segments of the
# neck width that cross a column of pins (at x = fx, centres fy0 + k * fp),
# and of those the ones whose partner runs a neck segment beside them at the
# neck pitch (width plus neck gap), the two centred between two pins of the
# column.  Lengths in mil.
#
#   awk -v a=P -v b=N -v width=6 -v pitch=16 -v fx=2000 -v fy0=40 -v fp=64 \
#       -f pair_wires.awk -f pair_necks.awk FILE.w
# prints "a b NECKS CENTRED".
  function min(p, q) { return p < q ? p : q }
  function max(p, q) { return p > q ? p : q }
  function abs(p) { return p < 0 ? -p : p }
  # A horizontal neck segment of net m crossing the column.
  function neck(m, i) {
    return WD[m, i] == nw && Y1[m, i] == Y2[m, i] && min(X1[m, i], X2[m, i]) < x0 && x0 < max(X1[m, i], X2[m, i])
  }
  END {
    s = scale > 0 ? scale : 1; nw = width * s; d = pitch * s; x0 = fx * s
    necks = 0; centred = 0
    for (i = 1; i <= count[a]; ++i) {
      if (!neck(a, i)) continue
      ++necks
      for (j = 1; j <= count[b]; ++j) {
        if (!neck(b, j) || L[a, i] != L[b, j] || abs(abs(Y1[b, j] - Y1[a, i]) - d) > 1) continue
        mid = (Y1[a, i] + Y1[b, j]) / 2 - (fy0 + fp / 2) * s
        off = mid - fp * s * int(mid / (fp * s) + (mid < 0 ? -0.5 : 0.5))
        if (abs(off) <= 1) { ++centred; break }
      }
    }
    printf("%s %s %d %d\n", a, b, necks, centred)
  }
