# Where a pair narrows, read from a wires file: the member's segments of the
# neck width that cross a column of pins (at x = fx, centres fy0 + k * fp),
# and of those the ones whose partner runs a neck segment beside them at the
# neck pitch (width plus neck gap), the two centred between two pins of the
# column.  Lengths in mil.
#
#   awk -v a=P -v b=N -v width=6 -v pitch=16 -v fx=2000 -v fy0=40 -v fp=64 \
#       -f pair_necks.awk FILE.w
# prints "a b NECKS CENTRED".
  /\(resolution/ { for (i = 1; i <= NF; ++i) if ($i == "(resolution") scale = $(i + 2) + 0 }
  /\(wire \(path/ {
    inpath = 1; n = 0; line = $0; sub(/.*\(path /, "", line); split(line, h, " "); layer = h[1]; wd = h[2] + 0
    first = 1
  }
  inpath {
    line = $0
    closed = index(line, ")") > 0
    sub(/\).*/, "", line)
    if (first) { sub(/.*\(path [^ ]+ [^ ]+ /, "", line); first = 0 }
    k = split(line, f, " ")
    for (i = 1; i <= k; ++i) v[n++] = f[i] + 0
    if (closed) { inpath = 0; np = n; next }
  }
  /\(net / && np > 0 {
    name = $0; sub(/.*\(net /, "", name); sub(/[ )].*/, "", name)
    for (i = 2; i + 1 < np; i += 2) {
      c = ++count[name]
      L[name, c] = layer; W[name, c] = wd
      X1[name, c] = v[i - 2]; Y1[name, c] = v[i - 1]; X2[name, c] = v[i]; Y2[name, c] = v[i + 1]
    }
    np = 0
  }
  function min(p, q) { return p < q ? p : q }
  function max(p, q) { return p > q ? p : q }
  function abs(p) { return p < 0 ? -p : p }
  # A horizontal neck segment of net m crossing the column.
  function neck(m, i) {
    return W[m, i] == nw && Y1[m, i] == Y2[m, i] && min(X1[m, i], X2[m, i]) < x0 && x0 < max(X1[m, i], X2[m, i])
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
