# A and B cross on TOP; D runs along C closer than the clearance without
# meeting it.  The crossing counts under Cross, D's three segments near C
# under Clear, and the report names each kind.
check
report conflicts
quit
