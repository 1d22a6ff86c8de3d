# The blocks of the soft-pin case with 9 mil pads and a manufacturing grid
# of 2 mil: no placement puts a 9 mil wide pin on that grid, so the check
# after the rounds names each placed pin once, for its width (and not also
# for its ends), both copies of F among them.
define (image BLK (pin_assignment (macro_type soft) (snap_on_grid off)))
pin_optimization (mode fast)
quit
