# U1 and U3 are soft blocks of image BLK; the run writes the pins it placed
# on U1 back into BLK: each image pin moves to its place on BLK's edge and
# takes a padstack of its own with the placed rectangle (pad, which the
# CELL pins share too, stays as it is).  U7, a CELL until the run is over,
# is then made a BLK: its pins are built from the image and stand where the
# run put U1's, at the same offsets (U1 at 600 600, U7 at 1700 150), the
# copy of F that the run made on U1 and in BLK among them.  The
# pin-placement file reads the new pads back and writes them again
# unchanged.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
report component U1 u1.rpt
change component_image BLK (component U7)
report component U7 u7.rpt
write pin_placement a.pin
read pin_placement a.pin
write pin_placement b.pin
quit
