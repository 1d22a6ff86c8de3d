# The prewired wire runs straight through another net's pad.  The only
# clear way goes around the pad and is longer; a clean pass must take it
# rather than put back the shorter wiring that is in conflict.
check
clean 1
check
write wire out.w
quit
