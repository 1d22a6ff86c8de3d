# The verification rules mark the M1 figures within 1 of M2.  An erase
# takes shapes out of the abstract the abstract rules write, never out of
# the cell: the check after it still finds the narrow M1 figure.
drevo_cmd load("near.rul")
drevo_cmd load("erase.rul")
quit
