# Six oval leads of a part turned 45 degrees, 0.8 mm apart, each wired to a
# pad around the part.  A lead covers only a diagonal band of its box; the
# rest of the box lies beside the lead, where its neighbours are.  Every
# wire must end on its lead's copper and reach it without passing a
# neighbouring lead too close.  The check measures each lead where its
# copper is, its axis ends between the units; the router draws them on the
# nearest unit and keeps a unit farther from them for it: the routed board
# has no conflict.
route 10
check
quit
