# move.pin puts BLK's B from its right edge (100 10) on the top edge,
# centre -55 75.  Every BLK component moves its B there: U1 (at 200 300)
# to 145 375, U3 (at 600 300, turned 90) to 525 245; A and C, which the
# file does not name, stay where they were.
read pin_placement move.pin
report component U1 u1.rpt
report component U3 u3.rpt
quit
