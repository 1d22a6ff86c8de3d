# The designer fixed A's and C's wires and E's via: the router may not move
# them, but they are copper the user's editor measures.  B crosses A, D
# crosses C, and E's via stands 3 from B where 8 is asked: three conflicts,
# as the editor counts them.  A and C cross too, two fixed objects the
# check leaves to the designer.
check
report conflicts
quit
