# Two wires wider than the narrow pads they end on, 150 apart beside them
# where 200 is asked; the pads themselves keep 350.  The first wire's other
# end lies in a large pad: the copper each end leaves outside its own pad is
# checked, however large the wire's other pad is.
check
report conflicts conflicts.txt
quit
