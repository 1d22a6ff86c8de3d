# A's polygon, read from the wiring, covers both of A's pins: A is joined.
# B's wire made a polygon covers both of B's pins: B stays joined.
report status
sh grep Connections status.rpt
convert_wire_to_polygon 900 1100 900 1100
# B's polygon is one more terminal of B: one connection more.
report status
sh grep Connections status.rpt
show statistic
check
# Routing finds nothing left to lay: no wire leaves the polygons.
route 2
write wire joined.w
