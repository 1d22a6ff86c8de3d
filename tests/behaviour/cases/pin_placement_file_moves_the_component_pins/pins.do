# move.pin puts BLK's B from its right edge (100 10) on the top edge,
# centre -55 75.  Every BLK component moves its B there: U1 (at 200 300)
# to 145 375, U3 (at 600 300, turned 90) to 525 245, U4 (at 400 100,
# mirrored in x) to 345 25; A and C, which the file does not name, stay
# where they were.  The session written then, loaded again, has the pins
# where the read put them (loaded_*.rpt equal the reports here).
read pin_placement move.pin
report component U1 u1.rpt
report component U3 u3.rpt
report component U4 u4.rpt
write session moved.ses (include pin_placement)
quit
