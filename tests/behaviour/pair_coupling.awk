# How much of a pair's wiring runs coupled, read from a wires file: a piece
# of a member's segment counts when a segment of the partner on the same
# layer runs parallel beside it at the pitch (width plus gap, in mil) and
# overlaps it along the run; where both members narrow (segments of the
# width neckw, when given) the pitch is neckpitch.  The members of a pair
# that keeps its polarity never cross, not even seen through the board: the
# crossings of a horizontal segment of one with a vertical one of the other,
# on any layers, are counted.
#
#   awk -v a=P -v b=N -v pitch=32 [-v neckw=6 -v neckpitch=16] -f pair_wires.awk -f pair_coupling.awk FILE.w
# prints "a b COUPLED_PERCENT CROSSINGS".
  function overlap(lo1, hi1, lo2, hi2,   lo, hi) {
    lo = lo1 > lo2 ? lo1 : lo2; hi = hi1 < hi2 ? hi1 : hi2
    return hi > lo ? hi - lo : 0
  }
  # Horizontal segment (h, i) and vertical (v, j) cross strictly inside both.
  function crosses(h, i, v, j) {
    return min(X1[h, i], X2[h, i]) < X1[v, j] && X1[v, j] < max(X1[h, i], X2[h, i]) &&
           min(Y1[v, j], Y2[v, j]) < Y1[h, i] && Y1[h, i] < max(Y1[v, j], Y2[v, j])
  }
  function min(p, q) { return p < q ? p : q }
  function max(p, q) { return p > q ? p : q }
  function abs(p) { return p < 0 ? -p : p }
  END {
    s = scale > 0 ? scale : 1; total = 0; coupled = 0
    for (i = 1; i <= count[a]; ++i) {
      len = sqrt((X2[a, i] - X1[a, i]) ^ 2 + (Y2[a, i] - Y1[a, i]) ^ 2); total += len
      best = 0
      narrow = neckw > 0 && WD[a, i] == neckw * s
      d = (narrow ? neckpitch : pitch) * s
      for (j = 1; j <= count[b]; ++j) {
        if (L[a, i] != L[b, j] || narrow != (neckw > 0 && WD[b, j] == neckw * s)) continue
        if (Y1[a, i] == Y2[a, i] && Y1[b, j] == Y2[b, j] && abs(abs(Y1[b, j] - Y1[a, i]) - d) <= 1) {
          o = overlap(min(X1[a, i], X2[a, i]), max(X1[a, i], X2[a, i]), min(X1[b, j], X2[b, j]), max(X1[b, j], X2[b, j]))
        } else if (X1[a, i] == X2[a, i] && X1[b, j] == X2[b, j] && abs(abs(X1[b, j] - X1[a, i]) - d) <= 1) {
          o = overlap(min(Y1[a, i], Y2[a, i]), max(Y1[a, i], Y2[a, i]), min(Y1[b, j], Y2[b, j]), max(Y1[b, j], Y2[b, j]))
        } else continue
        best += o
      }
      coupled += best < len ? best : len
    }
    crossings = 0
    for (i = 1; i <= count[a]; ++i)
      for (j = 1; j <= count[b]; ++j) {
        if (Y1[a, i] == Y2[a, i] && X1[b, j] == X2[b, j]) crossings += crosses(a, i, b, j)
        else if (X1[a, i] == X2[a, i] && Y1[b, j] == Y2[b, j]) crossings += crosses(b, j, a, i)
      }
    printf("%s %s %.0f %d\n", a, b, (total > 0 ? 100 * coupled / total : 0), crossings)
  }
