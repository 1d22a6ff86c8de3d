# A cell whose image only the part library has is defined by command; the
# session carries the image as device text, so that the second run, reading
# the session over the base design, makes the cell again where it was, with
# its must-join pins on their net.
define (component GATE (place U3 1000 1000 front 0))
report component U3 defined.rpt
report unconnections defined.unc
write session defined.ses
quit
