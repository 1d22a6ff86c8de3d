# GND's plane covers the middle of BOT, a signal layer: it is a pour,
# poured again around other nets' copper.  A wire of another net that
# crosses it, and a via and wire of another net wholly inside it, are no
# conflict with it; GND's own wire in it and a wire over it on TOP are none
# either.  G2 lies beyond the pour and is joined to G1 by a connection of
# its own.
check
report conflicts
quit
