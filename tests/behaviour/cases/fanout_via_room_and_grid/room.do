# U, V and W are alike: a row of four pads 25 mil apart, too close for
# escape vias side by side.  U's vias are staggered so that a wire fits
# between any two of them (one_wire_between); V's vias stand on a 7 mil via
# grid; W, fanned after them with no options, gets vias where its sites
# are: the grid and the room held for those passes only.  X's symbol is
# forced: its vias (pads 50 mil apart) stand on the pitch of one wire between vias (a via, a
# wire and two via-to-wire clearances: 38 mil).
select component U
fanout (symbol one_wire_between)
unselect all components
select component V
fanout (via_grid 7)
unselect all components
select component W
fanout
unselect all components
select component X
fanout (symbol one_wire_between forced)
check
write wire room.w
quit
