# A1's pad stands under a keepout strip on the board's one layer: every
# way out of it runs over the strip, so the wire stays in the keepout.
# Each pass counts that conflict, as the check after them does.
route 3
clean 2
check
write wires out.w
quit
