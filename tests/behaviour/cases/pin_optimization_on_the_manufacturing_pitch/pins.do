# The blocks of the soft-pin case with a manufacturing grid of 2 mil and
# snap_on_grid off: the pins leave the 5 mil wire grid, and the edges of
# each keep to the manufacturing grid along its side instead (pin A of U1,
# whose partner stands at x 622, has its edges 617 to 627 moved onto 618 to
# 628).  The check after the rounds finds no pin off that grid.
define (image BLK (pin_assignment (macro_type soft) (snap_on_grid off)))
pin_optimization (mode fast)
write pin_placement a.pin
quit
