# A pick on nothing but a connection's line starts the route at the
# connection's end nearer to the box: SIG1 runs from U1-2 to R1-2, and a
# box near R1-2 starts there; the route is closed on U1-2.  Undone, a box
# whose centre lies as far from both ends takes the connection's first
# end, U1-2.  Aborted, a box that meets no line picks nothing.
write wire before.w
edit_pick 654 547 670 563
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
write wire r.w
undo
undo
undo
undo
write wire after.w
sh cmp before.w after.w
edit_pick 837 630 853 645
edit_irt_pt 700 500
write wire mid.w
edit_abort
edit_pick 1000 300 1010 310
write wire none.w
sh cmp before.w none.w
