# A net's own defer_shield does not hold its shields back: only the board
# rule's switch defers shielding.  SA defers in the design file, SB by the
# rule word; the route still shields both and the shield word finds
# nothing left to build.  Reading the net rule's keyword sets the board
# form's switch all the same.
evaluate (@pcb_defer_shield)
route 10
write wire routed.w
shield
check
rule net SB (defer_shield on)
route 10
check
write wire rerouted.w
quit
