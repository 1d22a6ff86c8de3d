# The segments of the paths of a wires file, by net: for net m and segment
# c its layer L[m, c], width WD[m, c] and ends X1, Y1, X2, Y2 (file units);
# count[m] segments, scale the file's resolution per mil.  Read before the
# script that judges them:  awk -f pair_wires.awk -f SCRIPT.awk FILE.w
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
      L[name, c] = layer; WD[name, c] = wd
      X1[name, c] = v[i - 2]; Y1[name, c] = v[i - 1]; X2[name, c] = v[i]; Y2[name, c] = v[i + 1]
    }
    np = 0
  }
