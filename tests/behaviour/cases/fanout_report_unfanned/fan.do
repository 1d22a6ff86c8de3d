# U1 is fenced on four sides but for its corners and U2 walled in on every
# side: neither has a straight escape, and the report lists both.  U3
# leaves straight.  Highlighting the unfanned pins counts them as they are:
# two after the fanout, three once its wiring is deleted.
report no_fanout before.rpt
fanout
check
report no_fanout after.rpt
write wire fanned.w
highlight no_fanout
delete all wires (no_confirm)
highlight no_fanout
quit
