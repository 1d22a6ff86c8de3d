# Pin A of BLK starts with exit_direction bottom.  After the run each pin
# of image BLK may leave only by the edge it went to, and the image pins
# say so: A top (its bottom gives way), C bottom, D left, B, E and the
# first F right, the second F top.  The second run reads given.pin, which
# places A on the top edge and D on the left one, into the design as
# loaded: A's bottom gives way to the file's top, D gets left, the pins the
# file does not name keep what they had (none).
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
report image BLK placed.rpt
write pin_placement a.pin
quit
