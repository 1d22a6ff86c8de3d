# The design holds a round keepout with a window and a path wire keepout;
# three more are defined: a round keepout and a path via keepout, each with
# a window, and a round wire keepout large enough to be cut into rectangles
# round its window.  The report lists each round one once as given (no paths), and
# the session gives each back with its windows, not as what the cut left.
define (keepout RC (circle TOP 2000 -3000 3000) (window (rect TOP -3200 2800 -2800 3200)))
define (via_keepout RP (path TOP 400 3000 -2000 3000 2000 4000 2000) (window (rect TOP 2800 -200 3200 200)))
define (wire_keepout BIG (circle BOTTOM 30000 20000 20000) (window (rect BOTTOM 19000 19000 21000 21000)))
report keepouts changed.rpt
write session changed.ses
quit
