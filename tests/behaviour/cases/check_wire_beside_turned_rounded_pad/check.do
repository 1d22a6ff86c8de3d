# A rounded pad drawn as a polygon, on a part placed on the back and turned
# 135 degrees: its pieces, cut along the board's axes, do not follow its
# turned corners; the check measures the outline.  Net C's wire passes 146.5
# from pin 2's corner where 150 is asked: a conflict.  Net D's wire passes
# pin 1 about 20 farther off: none.
check
report conflicts conflicts.txt
quit
