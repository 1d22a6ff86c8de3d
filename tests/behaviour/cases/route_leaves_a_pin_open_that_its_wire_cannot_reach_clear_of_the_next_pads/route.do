# U2's lead sits between two leads of other nets, 650 apart centre to
# centre and 420 wide; net A's wires are 500 wide and may not narrow below
# that, so any end on U2 comes 190 from both neighbours where 200 is asked.
# The router leaves the connection open and says so, rather than laying a
# wire into U2 that stays on the board as two conflicts.
route 5
check
report unconnections unconnected.txt
write wire routed.w
quit
