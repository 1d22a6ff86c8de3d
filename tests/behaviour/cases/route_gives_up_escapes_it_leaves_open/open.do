# U's pads 1 and 4 and K's pad are fanned to vias.  J sits in a keepout
# that no wire may enter, so B's connection to J cannot be routed.  While
# only A is chosen, B's escapes are left for later routing.  Routed with
# the rest, B's connection to J stays open and the escapes leading to it
# go: U-4's escape via, which nothing else reached, with its wire; K's, on
# which the wiring to U-4 ran on on TOP, becomes a junction point.  No via
# joined on one layer only is left in the written wiring, and the
# connection to J starts from a pad again.
fanout
select net A
route 3
write wire chosen.w
unselect all nets
route 3
clean 2
check
write wire routed.w
quit
