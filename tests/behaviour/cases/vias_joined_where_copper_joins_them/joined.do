# The bottom wire from J1 to J2 passes through the via that the top wire
# from U1 ends at: U1 is joined.  The via in U2's pad, off its centre, is
# joined to it by its copper, and the via's wire to J3 with it: nothing is
# left to route.  The spike out of the via and back, which no cut can
# part at its bend, is read without the reading going round for ever.
report unconnections open.txt
route 2
write wire joined.w
report unconnections open_after.txt
quit
