# N2's three wires meet at the free point 500,500: two leave it north
# together, one to 500,700 and on east, the other to 500,600 and on west;
# the third runs east at y = 500 to 1000.  N1 (600..900 at y = 440) slides
# up to y = 490 and pushes the third wire north round it (to 508, its
# spacing 18 above N1).  After the push the free point re-forms: it slides
# up to 500,600 where the two northward wires part, and the pushed wire
# reaches it by a new first piece down to its old start.
check
edit_pick_move 750 440
edit_move 750 490
write wire slid.w
check
quit
