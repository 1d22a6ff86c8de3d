# Four pairs of wires of two nets whose centre lines cross: a diagonal over
# a straight wire, two diagonals, a wire at any angle over a straight one
# and one at any angle over a diagonal.  Each is a crossing, under Cross,
# however the two wires run.
check
report conflicts
quit
