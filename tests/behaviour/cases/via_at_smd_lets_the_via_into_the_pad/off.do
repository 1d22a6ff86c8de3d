# A pad on the top joins a pad on the bottom.  With vias at SMD pads off
# the via stands beside the bottom pad, at the end of a top-layer wire.
via_at_smd off
route 3
write wire beside.w
quit
