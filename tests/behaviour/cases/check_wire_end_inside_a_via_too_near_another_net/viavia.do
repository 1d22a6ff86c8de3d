# The same with N's via beside S's, 100 apart where 200 is asked, and each
# net's wires leaving its via on both layers away from the other.  Neither
# via stands for the wire ends under it: on each layer S's end comes 150
# from N's via and N's end 150 from S's via, four pairs beside the two
# vias' own, five in all as the board read back finds them (the vias alone
# counted one).
check
report conflicts viavia_conflicts.txt
quit
