# A crosses B on its way to a via that stands just above B, far along it:
# the newer single-crossing move (uncross 32) takes the crossing over the
# via and pushes B off the via's pad, but B's way back to its line runs on
# A's last stretch, so the push leaves the two wires worse off than the
# crossing did: everything goes back as it was, and the crossing stays.
set uncross 32
check
untangle
check
write wire untangled.w
quit
