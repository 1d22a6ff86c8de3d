# The members of a pair run round two parts whose close pins cross: each
# member once 12 mil from the other where the pair asks 22 (the clearance
# is 8), and once across it.  Each piece of wire too near the partner's
# counts, as the oracle finds it.  (Beside this board, onpad.dsn has a
# member end on its pad 21 mil from the partner's last piece: the pad
# stands for the copper it covers and keeps only the clearance.)
check
report conflicts conflicts.txt
quit
