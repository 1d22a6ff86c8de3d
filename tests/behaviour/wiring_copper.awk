# Prints the wiring of a wires file as copper, one line a piece, unsorted:
# every via record as it stands, and for each path (by layer, width, net and
# marks) its straight pieces, pieces on one line that overlap or touch
# merged into one, each with its smaller end first. A path read back may run
# the other way round, or be cut in two where a wire ends on it, a via
# stands on it or it passes over a pad, and still be the same copper; sort
# the output to compare two files.
#
# With -v joints=1 it prints instead the faults of the wiring's joints, one
# line each, and nothing for sound wiring: a via that stands twice at one
# point, and a wire end that meets no via and no wire of its net on its
# layer but lies beside one (within that wire's half width of its centre
# line), where the two only overlap instead of meeting at a junction.
/^#/ { next }
{
  gsub(/\(/, " ( ")
  gsub(/\)/, " ) ")
  for (i = 1; i <= NF; i++) tok[++n] = $i
}
function list_end(open,    depth, k) {
  depth = 0
  for (k = open; k <= n; k++) {
    if (tok[k] == "(") depth++
    else if (tok[k] == ")" && --depth == 0) return k + 1
  }
  return n + 1
}
function joined(from, to,    text, k) {
  text = ""
  for (k = from; k < to; k++) text = text tok[k] " "
  return text
}
# The distance from (x, y) to the segment (ax, ay)-(bx, by).
function segment_distance(x, y, ax, ay, bx, by,    dx, dy, len2, t, px, py) {
  dx = bx - ax; dy = by - ay
  len2 = dx * dx + dy * dy
  t = len2 == 0 ? 0 : ((x - ax) * dx + (y - ay) * dy) / len2
  if (t < 0) t = 0
  if (t > 1) t = 1
  px = ax + t * dx - x; py = ay + t * dy - y
  return sqrt(px * px + py * py)
}
function joint_faults(    p, q, s, c, end, x, y, d, near, meets, beside, v) {
  for (p = 1; p <= paths; p++)
    for (end = 0; end < 2; end++) {
      c = end ? count[p] : 1
      x = px[p, c]; y = py[p, c]
      meets = beside = 0
      for (v = 1; v <= vias; v++) if (vx[v] == x && vy[v] == y) meets = 1
      for (q = 1; q <= paths && !meets; q++) {
        if (q == p || layer[q] != layer[p] || net[q] != net[p]) continue
        near = -1
        for (s = 1; s <= count[q]; s++) {
          d = segment_distance(x, y, px[q, s], py[q, s], px[q, s < count[q] ? s + 1 : s], py[q, s < count[q] ? s + 1 : s])
          if (near < 0 || d < near) near = d
        }
        if (near <= 0.5) meets = 1
        else if (near <= width[q] / 2) beside = 1
      }
      if (beside && !meets) print "wire end beside a wire: " layer[p] " " x " " y " " net[p]
    }
}
function gcd(a, b,    t) {
  if (a < 0) a = -a
  if (b < 0) b = -b
  while (b) { t = a % b; a = b; b = t }
  return a
}
function print_piece(key, ax, ay, bx, by) {
  if (bx < ax || (bx == ax && by < ay)) print key, bx, by, ax, ay
  else print key, ax, ay, bx, by
}
# Pieces are kept by the line they lie on, as a stretch of positions along
# it, and merged at the end.
function piece(key, ax, ay, bx, by,    dx, dy, g, ux, uy, line, ta, tb, k) {
  dx = bx - ax; dy = by - ay
  if ((dx == 0 && dy == 0) || dx != int(dx) || dy != int(dy) || ax != int(ax) || ay != int(ay)) {
    print_piece(key, ax, ay, bx, by)
    return
  }
  g = gcd(dx, dy)
  ux = dx / g; uy = dy / g
  if (ux < 0 || (ux == 0 && uy < 0)) { ux = -ux; uy = -uy }
  line = key SUBSEP ux SUBSEP uy SUBSEP (ux * ay - uy * ax)
  ta = ux * ax + uy * ay; tb = ux * bx + uy * by
  if (!(line in stretches)) { line_key[line] = key; lines_seen[++line_count] = line }
  k = ++stretches[line]
  if (ta <= tb) { lo[line, k] = ta; hi[line, k] = tb; lox[line, k] = ax; loy[line, k] = ay; hix[line, k] = bx; hiy[line, k] = by }
  else { lo[line, k] = tb; hi[line, k] = ta; lox[line, k] = bx; loy[line, k] = by; hix[line, k] = ax; hiy[line, k] = ay }
}
function merge_pieces(    l, line, n, i, j, t, order, cur_hi, cx0, cy0, cx1, cy1) {
  for (l = 1; l <= line_count; l++) {
    line = lines_seen[l]
    n = stretches[line]
    for (i = 1; i <= n; i++) order[i] = i
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && lo[line, order[j - 1]] > lo[line, order[j]]; j--) { t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
    i = order[1]
    cur_hi = hi[line, i]; cx0 = lox[line, i]; cy0 = loy[line, i]; cx1 = hix[line, i]; cy1 = hiy[line, i]
    for (j = 2; j <= n; j++) {
      i = order[j]
      if (lo[line, i] <= cur_hi) {
        if (hi[line, i] > cur_hi) { cur_hi = hi[line, i]; cx1 = hix[line, i]; cy1 = hiy[line, i] }
        continue
      }
      print_piece(line_key[line], cx0, cy0, cx1, cy1)
      cur_hi = hi[line, i]; cx0 = lox[line, i]; cy0 = loy[line, i]; cx1 = hix[line, i]; cy1 = hiy[line, i]
    }
    print_piece(line_key[line], cx0, cy0, cx1, cy1)
  }
}
END {
  paths = 0
  for (i = 1; i < n; i++) {
    if (tok[i] != "(") continue
    if (tok[i + 1] == "via") {
      e = list_end(i)
      v = joined(i, e)
      if (joints && v in seen) print "doubled via: " v
      seen[v] = 1
      if (!joints) print v
      vias++
      vx[vias] = tok[i + 3] + 0
      vy[vias] = tok[i + 4] + 0
      i = e - 1
    } else if (tok[i + 1] == "wire" && tok[i + 2] == "(" && tok[i + 3] == "path") {
      e = list_end(i)
      pe = list_end(i + 2)
      layer[++paths] = tok[i + 4]
      width[paths] = tok[i + 5] + 0
      net[paths] = joined(pe, e)
      key[paths] = tok[i + 4] " " tok[i + 5] " " net[paths]
      count[paths] = 0
      for (k = i + 6; k + 1 < pe - 1 && tok[k] != "(" && tok[k + 1] != "("; k += 2) {
        c = ++count[paths]
        px[paths, c] = tok[k] + 0
        py[paths, c] = tok[k + 1] + 0
      }
      i = e - 1
    }
  }
  if (joints) {
    joint_faults()
    exit
  }
  for (p = 1; p <= paths; p++) {
    K = key[p]
    same = 1
    for (c = 2; c <= count[p]; c++) if (px[p, c] != px[p, 1] || py[p, c] != py[p, 1]) same = 0
    if (same) {
      print_piece(K, px[p, 1], py[p, 1], px[p, 1], py[p, 1])
      continue
    }
    for (c = 1; c < count[p]; c++) piece(K, px[p, c], py[p, c], px[p, c + 1], py[p, c + 1])
  }
  merge_pieces()
}
