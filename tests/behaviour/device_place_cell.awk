# Judges a written device placement against the rows and spacings it had
# to keep, and prints its half-perimeter wire length.
#
#   awk -f device_place_cell.awk cell.dsn placed.ses spacing.txt
#
# cell.dsn: the generated cell (images with a "type" property, one square
# pad per pin, nets by component-pin); placed.ses: the written session
# (placement in database units, the floor plan's rows in user units);
# spacing.txt: lines "type_a type_b distance" in user units.  Prints
# "hpwl <length in user units>", "turned <devices not at 0>" and one line
# per fault; the exit status is 1 when there is a fault.  Devices are
# front side, turned by 0 or 180 only.

function fault(text) { print "fault: " text; faults++ }
function words(line, out,   s) { s = line; gsub(/[()]/, " ", s); return split(s, out, " ") }
# A pin's offset as its device is turned.
function turned(c, v) { return rot[c] == 180 ? -v : v }

FILENAME == ARGV[1] {
  n = words($0, w)
  if (w[1] == "resolution") dsn_res = w[3]
  if (w[1] == "image") image = w[2]
  if (w[1] == "property" && w[2] == "type") type_of[image] = w[3]
  if (w[1] == "pin" && image != "") {
    pins[image] = pins[image] " " w[3]
    pin_x[image, w[3]] = w[4]; pin_y[image, w[3]] = w[5]
  }
  if (w[1] == "padstack") { image = ""; }
  if (w[1] == "shape" && w[2] == "rect") pad = w[7]
  if (w[1] == "net") {
    nets++
    for (i = 4; i <= n; i++) net_pin[nets, i - 3] = w[i]
    net_count[nets] = n - 3
  }
  next
}
FILENAME == ARGV[2] {
  n = words($0, w)
  if (w[1] == "component") comp_image = w[2]
  if (w[1] == "place" && !in_plan) {
    name = w[2]; image_of[name] = comp_image
    x[name] = w[3] / 1000; y[name] = w[4] / 1000; rot[name] = w[6]
    placed[name] = 1
  }
  if (w[1] == "floor_plan") in_plan = 1
  if (w[1] == "row" && in_plan) { rows++; row_name[rows] = w[2] }
  if (w[1] == "area" && in_plan) { rxlo[rows] = w[2]; rylo[rows] = w[3]; rxhi[rows] = w[4]; ryhi[rows] = w[5] }
  if (w[1] == "allow_type" && in_plan) for (i = 2; i <= n; i++) rtype[rows, w[i]] = 1
  if (w[1] == "allow_orient" && in_plan) for (i = 2; i <= n; i++) { rorient[rows, w[i]] = 1; if (w[i] != 0) any_turn = 1 }
  if (w[1] == "routes") in_plan = 0
  next
}
{ spacing[$1, $2] = $3; spacing[$2, $1] = $3 }

END {
  eps = 0.0005
  # The boxes of the devices: the union of their pads.
  for (c in placed) {
    im = image_of[c]
    if (!(im in type_of)) continue
    devices[++count] = c
    split(pins[im], p, " ")
    first = 1
    for (k in p) {
      px = x[c] + turned(c, pin_x[im, p[k]]); py = y[c] + turned(c, pin_y[im, p[k]])
      if (first || px - pad < bx1[c]) bx1[c] = px - pad
      if (first || px + pad > bx2[c]) bx2[c] = px + pad
      if (first || py - pad < by1[c]) by1[c] = py - pad
      if (first || py + pad > by2[c]) by2[c] = py + pad
      first = 0
    }
    if (rot[c] != 0 && !any_turn) fault(c " is turned to " rot[c] " though every row takes only 0")
    if (rot[c] != 0 && rot[c] != 180) fault(c " is turned to " rot[c] ", which no row takes")
    if (rot[c] != 0) turned_count++
    inside = 0
    for (r = 1; r <= rows; r++)
      if (rtype[r, type_of[im]] && rorient[r, rot[c]] && bx1[c] >= rxlo[r] - eps && bx2[c] <= rxhi[r] + eps &&
          by1[c] >= rylo[r] - eps && by2[c] <= ryhi[r] + eps) inside = 1
    if (!inside) fault(c " (" type_of[im] ") lies in no row that takes its type and orientation")
  }
  for (i = 1; i <= count; i++)
    for (j = i + 1; j <= count; j++) {
      a = devices[i]; b = devices[j]
      gap = spacing[type_of[image_of[a]], type_of[image_of[b]]] + 0
      # Apart along x by the spacing, or not side by side at all.
      if (by1[a] >= by2[b] - eps || by1[b] >= by2[a] - eps) continue
      if (bx1[a] >= bx2[b] + gap - eps || bx1[b] >= bx2[a] + gap - eps) continue
      fault(a " and " b " overlap or are closer than " gap)
    }
  total = 0
  for (k = 1; k <= nets; k++) {
    first = 1
    for (i = 1; i <= net_count[k]; i++) {
      split(net_pin[k, i], cp, "-")
      if (!(cp[1] in placed)) { fault("no placement of " cp[1]); continue }
      px = x[cp[1]] + turned(cp[1], pin_x[image_of[cp[1]], cp[2]])
      py = y[cp[1]] + turned(cp[1], pin_y[image_of[cp[1]], cp[2]])
      if (first || px < nx1) nx1 = px
      if (first || px > nx2) nx2 = px
      if (first || py < ny1) ny1 = py
      if (first || py > ny2) ny2 = py
      first = 0
    }
    total += (nx2 - nx1) + (ny2 - ny1)
  }
  if (count == 0) fault("no typed device in the placement")
  printf "hpwl %.3f\n", total
  printf "turned %d\n", turned_count
  exit faults > 0
}
