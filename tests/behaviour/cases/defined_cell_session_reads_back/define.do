# A cell defined by command is written into the session as an added
# component: read back over the base design it stands where it was defined,
# with the net made up for its must-join pair.
define (component CELL (place U2 500 1000 front 0))
report unconnections defined.unc
write session defined.ses
quit
