# The keepout on TOP takes every wire down to BOTTOM and back.  The class's
# rows, given out of order, are sorted by their TOP width.  WIDE's 300 pads
# are wider than the first row's TOP width, so its wires take the second
# row (320 on TOP, 250 on BOTTOM); NARROW's pads fit the first row (150 and
# 400).  The pads lie on TOP alone, so BOTTOM moves no row.  PLAIN is in no
# class and keeps the design's width of 120 until its own rule gives it a
# row; the check measures every wire at the width it was laid with.
route 5
write wire before.w
delete net PLAIN
rule net PLAIN (width_by_pin on (layer_width_table (TOP 180 BOTTOM 220)))
route 5
check
write wire out.w
write session out.ses
quit
