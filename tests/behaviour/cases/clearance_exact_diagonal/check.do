# Two vias of 20 mil on a 3:4 diagonal, their centres 50 mil apart, stand
# exactly the clearance of 30 apart: no conflict.  A second pair, one tenth
# of a mil closer, is too close on both layers: one conflict, as an editor
# reports two objects too close once.
check
quit
