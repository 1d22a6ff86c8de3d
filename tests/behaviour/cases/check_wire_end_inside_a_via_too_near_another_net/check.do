# S's wire runs on the top layer to the middle of its via; N's wire passes
# the via 100 off where 200 is asked.  The via stands for the wire copper
# under it only while it keeps its own clearance: here it does not, and
# the wire's end, 150 from N's wire, counts as well as the via (the board
# read back finds the same two).
check
report conflicts conflicts.txt
quit
