# Prints the wiring of a wires file as copper, one line a piece, unsorted:
# every via record as it stands, and for each path (by layer, width, net and
# marks) the straight pieces between every two path points of its layer or
# vias that lie on one of its segments, each with its smaller end first. A path read back
# may run the other way round, or be cut in two where a wire ends on it or a
# via stands on it, and still be the same copper; sort the output to
# compare two files.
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
function piece(key, ax, ay, bx, by) {
  if (bx < ax || (bx == ax && by < ay)) print key, bx, by, ax, ay
  else print key, ax, ay, bx, by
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
        kc = ++corners[tok[i + 4]]
        cx[tok[i + 4], kc] = px[paths, c]
        cy[tok[i + 4], kc] = py[paths, c]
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
    L = layer[p]
    # A via is a corner of every layer.
    if (!(L in with_vias)) {
      with_vias[L] = 1
      for (v = 1; v <= vias; v++) {
        kc = ++corners[L]
        cx[L, kc] = vx[v]
        cy[L, kc] = vy[v]
      }
    }
    same = 1
    for (c = 2; c <= count[p]; c++) if (px[p, c] != px[p, 1] || py[p, c] != py[p, 1]) same = 0
    if (same) {
      piece(K, px[p, 1], py[p, 1], px[p, 1], py[p, 1])
      continue
    }
    for (c = 1; c < count[p]; c++) {
      ax = px[p, c]; ay = py[p, c]; bx = px[p, c + 1]; by = py[p, c + 1]
      if (ax == bx && ay == by) continue
      m = 0
      for (v = 1; v <= corners[L]; v++) {
        x = cx[L, v]; y = cy[L, v]
        if ((x == ax && y == ay) || (x == bx && y == by)) continue
        if (x < (ax < bx ? ax : bx) || x > (ax < bx ? bx : ax) || y < (ay < by ? ay : by) || y > (ay < by ? by : ay)) continue
        if ((bx - ax) * (y - ay) != (by - ay) * (x - ax)) continue
        d = (x > ax ? x - ax : ax - x) + (y > ay ? y - ay : ay - y)
        # Insertion by distance from the segment's first end; a corner
        # shared by several paths is one cut.
        dup = 0
        for (j = 1; j <= m; j++) if (qx[j] == x && qy[j] == y) dup = 1
        if (dup) continue
        for (j = m; j >= 1 && qd[j] > d; j--) { qx[j + 1] = qx[j]; qy[j + 1] = qy[j]; qd[j + 1] = qd[j] }
        qx[j + 1] = x; qy[j + 1] = y; qd[j + 1] = d
        m++
      }
      lx = ax; ly = ay
      for (j = 1; j <= m; j++) { piece(K, lx, ly, qx[j], qy[j]); lx = qx[j]; ly = qy[j] }
      piece(K, lx, ly, bx, by)
    }
  }
}
