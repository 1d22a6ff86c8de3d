# Each block's VDD pin is its leftmost, with a VDD trunk west of the block
# and one along the top.  U1's pin may exit by the top only (its
# exit_direction): it joins the top trunk.  U2's pin has no such rule: it
# leaves by its own side, to the trunk west of it.  U3 is a block like U1,
# but with preferred_side_only the pin's own side alone is searched: it
# joins the trunk west of it.
proute pin_trunk (net VDD) (component U1 U2)
proute pin_trunk (net VDD) (component U3) (search_direction preferred_side_only)
check
write wire stages.w
report unconnected unconnected.rpt
quit
