# Prints the debris of a routed wires file, one line each, and nothing for
# clean wiring: a wire whose path has no length, and a path that repeats a
# point (two neighbouring points alike). Nets that own a plane in the design
# are passed over: their wiring may end in the plane's copper.
#
#   awk -f wiring_debris.awk <design> <wires file>
FNR == 1 { file++ }
/^#/ { next }
file == 1 {
  line = $0
  while (match(line, /\(plane +[^ ()]+/)) {
    name = substr(line, RSTART, RLENGTH)
    sub(/^\(plane +/, "", name)
    gsub(/"/, "", name)
    plane[name] = 1
    line = substr(line, RSTART + RLENGTH)
  }
  next
}
# A wire record runs from "(wire" to its "(net NAME" line; its path may
# take several lines.
/\(wire / {
  text = ""
  in_wire = 1
}
in_wire {
  text = text " " $0
  if ($0 ~ /\(net /) {
    in_wire = 0
    report(text)
  }
}
function report(t,    body, net, n, v, i, k, np, same, repeated) {
  net = t
  sub(/.*\(net +/, "", net)
  sub(/[ )].*/, "", net)
  gsub(/"/, "", net)
  if (net in plane) return
  body = t
  if (!match(body, /\(path [^()]*\)/)) return
  body = substr(body, RSTART + 6, RLENGTH - 7)
  n = split(body, v, " ")
  # v[1] layer, v[2] width, then x y pairs.
  np = 0
  for (i = 3; i + 1 <= n; i += 2) {
    px[np] = v[i]
    py[np] = v[i + 1]
    np++
  }
  if (np == 0) return
  same = 1
  repeated = 0
  for (k = 1; k < np; k++) {
    if (px[k] != px[0] || py[k] != py[0]) same = 0
    if (px[k] == px[k - 1] && py[k] == py[k - 1]) repeated = 1
  }
  if (same) print "wire of no length: net " net " at " px[0] " " py[0]
  else if (repeated) print "path with a repeated point: net " net ":" body
}
