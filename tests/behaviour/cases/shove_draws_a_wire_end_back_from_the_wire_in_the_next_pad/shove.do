# The pads of U1 stand 8 apart, held to 5, but the wires of A and B are
# wider than their pads and run in from either side to the pads' centres:
# their copper over the pads' sides is 4 apart where the two round ends
# overlap along the row.  No push of either wire clears that, both being
# held at their pads; the end of B draws back along its wire by 6, still on
# its pad, until its copper clears A's, and the check after counts nothing.
check
shove
check
write wire shoved.w
quit
