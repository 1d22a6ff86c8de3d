# Net C's wires cross the via keepout of J1 (on top) and the placement
# keepout of J2 (a part on the back): those bar vias and parts, never a
# wire, and copper that the editor would take back has nothing there.  The
# third wire passes pin J1-1 with 120 where 150 is asked: the one conflict.
check
report conflicts conflicts.txt
quit
