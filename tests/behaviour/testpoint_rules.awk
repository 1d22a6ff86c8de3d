# Judges the test points a run wrote against the test-point rules of the
# design, from the files alone: the design's rules (the PCB rule's
# test-point part, overlaid by each net's own), the "test_points" section of
# a written wires or session file, and the test-point report.
#
#   awk -f testpoint_rules.awk DESIGN.dsn WRITTEN.w REPORT.rpt
#
# Each rule stands on one line of the design.  Every net whose rule has
# insert on has exactly one test point and every other net none; each lies
# on its rule's grid (pitch and offset, per axis) and on the side its rule
# names (none named: the back; both: either); two test points of one side
# keep the larger center_center of their nets (on an axis strictly below it
# fails, otherwise by the squared distance); the report lists each on its
# side at its point, and names as failing each net with wiring and none.
# Prints one line for each fault and exits 1 when there is any.

function fault(text) { print text; ++faults }

# Splits the line into tokens: "(", ")" and words (a quoted word whole,
# without its quotes).
function tokenize(line,    n, i, c, word, quoted) {
  n = 0; word = ""; quoted = 0
  for (i = 1; i <= length(line); ++i) {
    c = substr(line, i, 1)
    if (c == "\"") { quoted = !quoted; continue }
    if (quoted) { word = word c; continue }
    if (c == "(" || c == ")" || c == " " || c == "\t") {
      if (word != "") tok[++n] = word
      word = ""
      if (c == "(" || c == ")") tok[++n] = c
    } else {
      word = word c
    }
  }
  if (word != "") tok[++n] = word
  return n
}

# The test-point list that starts at token k, read into the rule of owner.
function read_rule(owner, k, n,    depth, kw, j) {
  depth = 1
  for (k += 1; k <= n && depth > 0; ++k) {
    if (tok[k] == ")") { --depth; continue }
    if (tok[k] != "(" || depth != 1) { if (tok[k] == "(") ++depth; continue }
    kw = tok[k + 1]
    if (kw == "insert") rule[owner, "insert"] = tok[k + 2]
    else if (kw == "side" || kw == "probe") rule[owner, "side"] = tok[k + 2]
    else if (substr(kw, 1, 6) == "center") rule[owner, "cc"] = tok[k + 2] + 0
    else if (kw == "grid") {
      axis = "both"; offset = 0
      for (j = k + 3; j <= n && tok[j] == "("; j += 4) {
        if (tok[j + 1] == "direction") axis = tok[j + 2]
        if (tok[j + 1] == "offset") offset = tok[j + 2] + 0
      }
      if (axis != "y") { rule[owner, "gx"] = tok[k + 2] + 0; rule[owner, "ox"] = offset }
      if (axis != "x") { rule[owner, "gy"] = tok[k + 2] + 0; rule[owner, "oy"] = offset }
    }
    ++depth
  }
}

# A field of the net's effective rule: its own where it sets it, else the
# PCB rule's, else the default.
function field(net, name, otherwise) {
  if ((net, name) in rule) return rule[net, name]
  if (("PCB", name) in rule) return rule["PCB", name]
  return otherwise
}

# The name after "(net " on the line; a quoted name may hold blanks and
# parentheses, and is taken without its quotes.
function net_name(line,    name) {
  name = line; sub(/.*\(net /, "", name)
  if (substr(name, 1, 1) == "\"") { name = substr(name, 2); sub(/".*/, "", name) }
  else sub(/[ )].*/, "", name)
  return name
}

function too_close(dx, dy, d) {
  if (dx < 0) dx = -dx
  if (dy < 0) dy = -dy
  if (dx == 0) return dy < d
  if (dy == 0) return dx < d
  return dx * dx + dy * dy < d * d
}

FNR == 1 { ++part }

part == 1 {
  n = tokenize($0)
  owner = "PCB"
  for (k = 1; k < n; ++k) {
    if (tok[k] == "(" && tok[k + 1] == "net" && tok[k + 3] == "(" && tok[k + 4] == "pins") {
      owner = tok[k + 2]
      nets[++net_count] = owner
    }
    if (tok[k] == "(" && tok[k + 1] == "wire") wired_line = 1
    if (tok[k] == "(" && tok[k + 1] == "testpoint") read_rule(owner, k + 1, n)
  }
  # A wire of the wiring section names its net on its own line.
  if (wired_line && index($0, "(net ")) wired[net_name($0)] = 1
  wired_line = 0
  next
}

part == 2 {
  if ($1 == "(resolution") scale = $3 + 0
  if ($1 == "(point") {
    name = net_name($0)
    ++points[name]
    rx[name] = $2; ry[name] = $3; pside[name] = $4
    px[name] = $2 / scale; py[name] = $3 / scale
    order[++point_count] = name
  }
  next
}

part == 3 {
  if ($0 ~ /Testpoints on the Front Side/) { section = "front"; next }
  if ($0 ~ /Testpoints on the Back Side/) { section = "back"; next }
  if ($0 ~ /Nets Failing to Receive/) { section = "failing"; next }
  if ($1 ~ /^--/ || $1 ~ /^==/) { if ($1 !~ /^---$/) section = ""; next }
  if (section == "failing" && NF == 1) { failing[$1] = 1; next }
  if ((section == "front" || section == "back") && NF >= 4 && $2 ~ /^-?[0-9.]+$/) {
    listed[$1] = section; lx[$1] = $2 + 0; ly[$1] = $3 + 0
  }
  next
}

END {
  if (scale <= 0) fault("the written file has no resolution")
  for (i = 1; i <= net_count; ++i) {
    net = nets[i]
    want = field(net, "insert", "") == "on" ? 1 : 0
    got = (net in points) ? points[net] : 0
    if (got != want) fault(net ": " got " test points where its rule asks for " want)
    if (got == 0) {
      if (wired[net] && !(net in failing)) fault(net ": wired, no test point, and not listed as failing")
      continue
    }
    if (net in failing) fault(net ": listed as failing with a test point")
    gx = field(net, "gx", 0); gy = field(net, "gy", 0)
    ox = field(net, "ox", 0); oy = field(net, "oy", 0)
    # In the file's units, where every point is a whole number.
    if (gx > 1 && (rx[net] - ox * scale) % (gx * scale) != 0) fault(net ": x " px[net] " off its grid " gx " offset " ox)
    if (gy > 1 && (ry[net] - oy * scale) % (gy * scale) != 0) fault(net ": y " py[net] " off its grid " gy " offset " oy)
    side = field(net, "side", "")
    wanted = side == "front" || side == "top" ? "front" : side == "both" ? pside[net] : "back"
    if (pside[net] != wanted) fault(net ": probed from the " pside[net] " where its rule names " (side == "" ? "no side" : side))
    if (!(net in listed)) fault(net ": not in the report")
    else if (listed[net] != pside[net] || lx[net] != px[net] || ly[net] != py[net])
      fault(net ": reported at " lx[net] " " ly[net] " on the " listed[net] ", written at " px[net] " " py[net] " on the " pside[net])
  }
  for (i = 1; i <= point_count; ++i)
    for (j = i + 1; j <= point_count; ++j) {
      a = order[i]; b = order[j]
      if (pside[a] != pside[b]) continue
      d = field(a, "cc", -1); e = field(b, "cc", -1)
      if (e > d) d = e
      if (d > 0 && too_close(px[a] - px[b], py[a] - py[b], d))
        fault(a " and " b ": " px[a] " " py[a] " and " px[b] " " py[b] " closer than " d)
    }
  for (net in listed) if (!(net in points)) fault(net ": reported, not written")
  if (point_count == 0) fault("no test points written")
  exit faults > 0
}
