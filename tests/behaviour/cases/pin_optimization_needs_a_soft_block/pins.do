# No block has a rule; then the soft rule of image BLK gives way to the
# hard rule of its one component U1; then image CELL's soft rule reaches
# its component U2.
pin_optimization (mode fast)
define (image BLK (pin_assignment (macro_type soft)))
define (instance U1 (pin_assignment (macro_type hard)))
pin_optimization (mode fast)
define (image CELL (pin_assignment (num_pins 1)))
pin_optimization (mode fast)
quit
