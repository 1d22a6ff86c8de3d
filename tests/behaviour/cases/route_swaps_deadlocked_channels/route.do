# Two nets cross the board through two channels that hold one wire each.
# A's pins are below B's on both sides, so the only clean answer has A in
# the lower channel and B in the upper one; the board starts with them the
# other way round, crossing twice.  Re-routed one at a time, each net finds
# the other in the channel it needs: the route passes pay to cross again,
# pass after pass, and a clean re-route of either alone finds no way.  A
# clean pass that lets one of them take the other's room, and then routes
# the other again at once, leaves both clean.
check
route 4
clean 2
check
write wire out.w
quit
