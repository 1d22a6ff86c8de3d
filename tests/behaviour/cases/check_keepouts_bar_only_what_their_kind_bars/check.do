# Each keepout bars only what its kind bars, a part's as the board's: a
# wire keepout wires (WIRE_KO_WIRE, and WIRE_KO_VIA's short Top wire, not
# its via), a via keepout vias (VIA_KO_VIA, not VIA_KO_WIRE), a plain
# keepout both (PLAIN_CROSSED).  Bend, horizontal and vertical keepouts
# steer the router's corners and directions; the whole check, like the
# user's editor, finds no copper in them too near: the wires turning or
# running level or upright inside them, the vias inside them, and the
# wire turning inside the bend keepout of a part on the back.  Four
# conflicts, pair for pair the oracle's.
check
report conflicts conflicts.txt
quit
