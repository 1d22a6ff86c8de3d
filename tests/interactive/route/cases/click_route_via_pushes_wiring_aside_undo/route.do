# A GND wire runs along y 300 (10 wide).  The route down x 900 ends at
# 900 320, and a via_round_30 there would come within 0 of the wire where
# the clearance is 8.  The wire is no pin or keepout, so the via may push
# it: the via drops at 900 320 and the wire bends away below it.  Undone,
# the wire and the route's end are as they were.  With the push option off
# the wire stays, and the route is cut back to the closest site the via
# fits, 900 330, 10 clear of the wire (before, the jog ran back over the
# route from 900 320).  Pushed again, the check finds nothing.
grid via 10
edit_pick 900 775
edit_irt_pt 900 320
write wire drawn.w
edit_add_via via_round_30
write wire pushed.w
undo
write wire undone.w
sh cmp drawn.w undone.w
edit_autopush off
edit_add_via via_round_30
write wire jogged.w
undo
edit_autopush on
edit_add_via via_round_30
write wire pushed_again.w
sh cmp pushed.w pushed_again.w
check
