# The star pair of route_pair_star_tees_into_its_own_wiring with 48 mil
# vias: a member via on the members' 32 mil pitch comes too close to the
# partner's wiring beside it.  The inner member's vias at the tee stand off
# its line, away from the partner: its J1-J2 wiring is cut back at the
# corner and meets the first via through stubs, it passes under the
# partner on the bottom layer, comes up beyond it and goes back to its line
# toward J3.  (Before, the tee found no room for the via, and pass 1 ended
# with the members crossing.)
route 1
check
write wire star.w
write session star.ses
quit
