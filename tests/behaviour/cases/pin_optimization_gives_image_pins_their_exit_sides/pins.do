# Pins A, C and E of BLK start with exit_direction bottom, left and right.
# After the run each pin of image BLK may leave only by the edge it went
# to, and the image pins say so: A top, C bottom, D left, B, E and the
# first F right, the second F top.  The second run reads given.pin into the
# design as loaded: A's bottom gives way to the file's top, C's "none"
# takes its left away, D gets left, E's word that names no side leaves it
# right, and B and F, which the file does not name, keep none.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
report image BLK placed.rpt
write pin_placement a.pin
quit
