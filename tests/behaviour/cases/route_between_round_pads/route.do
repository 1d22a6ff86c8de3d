# A wall of keepouts and three large round pads crosses the board.  The
# straight way between the two connected pads runs through the gap beside
# the first two round pads, too narrow for a clean wire; the clean way
# runs through the room between the second and third, one a step up and
# across from the other, where their boxes grown by the clearance overlap
# but their discs do not.  The connection ends routed that clean way, with
# no conflict with the round pads.
route 10
check
write wire out.w
quit
