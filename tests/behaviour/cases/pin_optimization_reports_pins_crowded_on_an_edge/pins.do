# The soft-pin blocks placed as in pin_optimization_places_soft_pins: on
# U1's right edge (x 750) B at y 560, E at 600 and the copy of F at 540.
# Then two cells are moved onto that edge and the output step checks the
# pins again.  U4's Z (net N2, B's net) lies over B and its W (net N7, F's
# net) over F: copper of a pin's own net may touch it, so neither is
# reported; its Y (net N6) at 580 keeps 10 from B and E.  U5's W (no net)
# at 590 and its Z (net N3) at 610 touch E from below and above: E alone
# is reported, once.  The cells' own pins hold their places and are not
# reported.  The check is off while they go down: crowding the edge is
# the point, and the check would refuse those spots.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
checkmode off
place U4 752 560 front 0
place U5 752 610 front 0
pin_optimization (mode output)
quit
