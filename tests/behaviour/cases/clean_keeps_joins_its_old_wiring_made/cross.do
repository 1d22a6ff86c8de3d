# G's wiring as read: A to B on BOTTOM between two vias, and C to D on
# BOTTOM crossing it.  The crossing is all that joins the two, so the net
# owes no connection.  The clean pass finds a way without vias for each
# string, but a new way for A or B (or C or D) alone would leave the net in
# two pieces with no pass left to join them: every string keeps its old
# wiring, the net stays whole and no wire is left hanging.
clean 1
check
write wire cleaned.w
quit
