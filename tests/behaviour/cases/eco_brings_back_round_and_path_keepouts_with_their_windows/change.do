# A round keepout and a path via keepout, each with a window, and a round
# wire keepout large enough to be cut into rectangles round its window:
# the session carries each with its window.
define (keepout RC (circle M1 400 2000 1000) (window (rect M1 1950 950 2050 1050)))
define (via_keepout RP (path M2 40 3000 500 3000 1500 3500 1500) (window (rect M2 2980 900 3020 1100)))
define (wire_keepout BIG (circle M2 30000 20000 20000) (window (rect M2 19000 19000 21000 21000)))
write session changed.ses
quit
