# Q1's gate is routed to J1 on metal only: no way for its charge to drain
# to diffusion.  The route pass end gives it a diode contact on its wiring.
# Q2's source on the ground net has no well tie; once the tie distance is
# set, add_welltie joins a tie contact to the ground stripe within it.
# The delete words take both off again with the stubs that served them.
report diode before.rpt
route 3
report diode after.rpt
check
write wire diode.w
report tie before_tie.rpt
add_welltie (net VSS)
set max_gate_tie_distance 300
add_welltie (net VSS) (gate_radius 300)
report tie after_tie.rpt
check
write wire tied.w
delete diode
delete tie
write wire deleted.w
quit
