# escapes.w holds the escapes of three of U1's four unconnected pads, as a
# fanout of unused pins wrote them.  Read into the bare board, the pads
# join the unused-pins net again and the escapes reach them: the fanout
# escapes the fourth pad alone, no pad is left unfanned, and the wiring
# written holds the four escapes once each.
read wire escapes.w
fanout (pin_type unused)
report no_fanout unfanned.rpt
check
write wire again.w
quit
