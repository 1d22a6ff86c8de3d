# Test points of one side keep the centre-to-centre spacing (100): pairs
# 100 apart on an axis and 71/71 apart diagonally pass; 99 apart on an axis
# and 70/70 apart diagonally are reported with the spacing they break.
check
report conflicts conflicts.rpt
quit
