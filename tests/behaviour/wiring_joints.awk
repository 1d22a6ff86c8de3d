# Prints the faults of a wires file's joints, one line each: a via that
# stands twice at one point, and a wire that ends beside a wire of its net
# on its layer (within that wire's half width of its centre line, but not
# on it), where the two only overlap instead of meeting at a junction.
# Prints nothing for sound wiring.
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
END {
  paths = 0
  for (i = 1; i < n; i++) {
    if (tok[i] != "(") continue
    if (tok[i + 1] == "via") {
      e = list_end(i)
      v = joined(i, e)
      if (v in seen) print "doubled via: " v
      seen[v] = 1
      i = e - 1
    } else if (tok[i + 1] == "wire" && tok[i + 2] == "(" && tok[i + 3] == "path") {
      e = list_end(i)
      pe = list_end(i + 2)
      p = ++paths
      layer[p] = tok[i + 4]
      width[p] = tok[i + 5] + 0
      net[p] = joined(pe, e)
      count[p] = 0
      for (k = i + 6; k + 1 < pe - 1 && tok[k] != "(" && tok[k + 1] != "("; k += 2) {
        c = ++count[p]
        px[p, c] = tok[k] + 0
        py[p, c] = tok[k + 1] + 0
      }
      i = e - 1
    }
  }
  for (p = 1; p <= paths; p++) {
    for (end = 0; end < 2; end++) {
      c = end ? count[p] : 1
      x = px[p, c]; y = py[p, c]
      for (q = 1; q <= paths; q++) {
        if (q == p || layer[q] != layer[p] || net[q] != net[p]) continue
        near = -1
        for (s = 1; s <= count[q]; s++) {
          d = s < count[q] ? segment_distance(x, y, px[q, s], py[q, s], px[q, s + 1], py[q, s + 1]) \
                           : segment_distance(x, y, px[q, s], py[q, s], px[q, s], py[q, s])
          if (near < 0 || d < near) near = d
        }
        if (near > 0.5 && near <= width[q] / 2) {
          print "wire end beside a wire: " layer[p] " " x " " y " " net[p]
          break
        }
      }
    }
  }
}
