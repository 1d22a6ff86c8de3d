# The shield word breaks the shield net up into connections again, and its
# loops are among them; a route pass afterwards must attempt none of them
# (the loops are finished copper) and ties the loops to the shield net's
# pins with the stubs.  The pass routes both shielded nets again, and their
# rebuilt loops keep the vias that tie them where they cross; the loops so
# tied make the shield net's other wiring redundant, which the pass says.
shield
route 2
check
write wire routed.w
quit
