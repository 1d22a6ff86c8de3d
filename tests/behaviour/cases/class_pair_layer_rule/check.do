# The class pair asks 25 mil, and 5 on layer L1.  On L1 two wires stand
# 10 apart and pass; on L2 three wires stand 20 apart in turn: both gaps
# are too close.
check
quit
