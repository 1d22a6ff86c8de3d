# Prints each net's routed length in the file's unit, one line a net ("NAME
# length"), from the paths of a wires file alone: the straight pieces of
# every path summed, over the lines a path runs across, with the net named
# after the path.
  /\(resolution/ { for (i = 1; i <= NF; ++i) if ($i == "(resolution") { scale = $(i + 2) + 0 } }
  /\(wire \(path/ { inpath = 1; n = 0; sub(/.*\(path /, ""); first = 1 }
  inpath {
    line = $0
    closed = index(line, ")") > 0
    sub(/\).*/, "", line)
    k = split(line, f, " ")
    start = 1
    if (first) { start = 3; first = 0 }
    for (i = start; i <= k; ++i) v[n++] = f[i] + 0
    if (closed) {
      inpath = 0
      len = 0
      for (i = 2; i + 1 < n; i += 2) len += sqrt((v[i] - v[i - 2]) ^ 2 + (v[i + 1] - v[i - 1]) ^ 2)
      pending = len
      next
    }
  }
  /\(net / && pending >= 0 {
    name = $0; sub(/.*\(net /, "", name); sub(/[ )].*/, "", name)
    total[name] += pending / (scale > 0 ? scale : 1)
    pending = -1
  }
  BEGIN { pending = -1 }
  END { for (name in total) printf "%s %.1f\n", name, total[name] }
