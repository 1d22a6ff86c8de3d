# Six oval leads of a part turned 45 degrees, 0.8 mm apart, each wired to a
# pad around the part.  A lead covers only a diagonal band of its box; the
# rest of the box lies beside the lead, where its neighbours are.  Every
# wire must end on its lead's copper and reach it without passing a
# neighbouring lead too close.  The router keeps to the leads as it draws
# them, their axis ends on the nearest unit; the check measures the copper
# where it is, between the units, and finds N3's wire 0.04 inside the
# clearance from the true end of N2's lead, where it stands exactly at the
# clearance from the drawn one: one conflict, as the user's editor finds.
route 10
check
quit
