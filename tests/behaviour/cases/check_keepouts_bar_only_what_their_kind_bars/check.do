# Each keepout bars only what its kind bars, a part's as the board's: a
# wire keepout wires (WIRE_KO_WIRE; the Top wires of WIRE_KO_VIA and
# WIRES_ONLY_VIA, whose ends under their vias lie in the keepout or 100
# from it, not the vias, which therefore cannot stand for those ends), a
# via keepout vias (VIA_KO_VIA, not VIA_KO_WIRE), a plain keepout both
# (PLAIN_CROSSED).  Bend, horizontal and vertical keepouts steer the
# router's corners and directions; the whole check, like the user's
# editor, finds no copper in them too near: the wires turning or running
# level or upright inside them, the vias inside them, and the wire turning
# inside the bend keepout of a part on the back.  Five conflicts, pair for
# pair the oracle's.
check
report conflicts conflicts.txt
quit
