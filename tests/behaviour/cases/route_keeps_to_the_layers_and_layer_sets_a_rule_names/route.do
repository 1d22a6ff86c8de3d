# Through-hole pins on every layer, so each net could run straight on
# F.Cu.  X may use In1.Cu only (use_layer), Y the one set BACK (B.Cu), and
# Z the sets OUTER or INNER: its wire on In1.Cu picks INNER, so the rest of
# Z is routed there too.  The other layers take no run of these nets.
route 5
write session routed.ses
quit
