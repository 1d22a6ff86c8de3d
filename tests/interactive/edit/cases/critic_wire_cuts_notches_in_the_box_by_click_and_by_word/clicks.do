# A click in the wire criticism mode criticises the wire under it: N1's
# notch is cut and it runs straight between its pads, N2 beside it keeps
# its notch.  Undo gives N1 back byte for byte.  The typed word with a
# box over all three wires cuts N1's notch, and N2's, whose two wires
# meet at a bare point in the middle of it: the point goes first and the
# notch is cut in the one wire left.  N3, which is protected, stays as
# it is.
write wire original.w
mode critic wire
edit_click 600 500
write wire clicked.w
undo
write wire click_undone.w
edit_critic_wire 250 250 1750 950
write wire boxed.w
check
