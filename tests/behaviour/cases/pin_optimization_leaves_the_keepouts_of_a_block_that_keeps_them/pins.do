# Block U1's keepouts cover the whole block on M1 and M2, and its rules
# keep them uncut ("cut_keepout off"): the position search meets the
# block's own keepouts all along its edges, so soft pin A finds no place.
define (image BLK (pin_assignment (macro_type soft) (cut_keepout off)))
pin_optimization (mode fast)
quit
