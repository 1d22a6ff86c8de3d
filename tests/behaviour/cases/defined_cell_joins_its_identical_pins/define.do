# A second CELL defined by command joins its identical pins as U1 did when
# the design was loaded: none of its pins has a net, so the must-join pair
# M1 M2 keeps the net made up for it (unrouted), while the strong pair,
# which would only be bridged, stays netless.  Undo takes the cell and its
# made-up net away again.
define (component CELL (place U2 500 1000 front 0))
report component U2 cell.rpt
report unconnections defined.unc
undo
report unconnections undone.unc
quit
