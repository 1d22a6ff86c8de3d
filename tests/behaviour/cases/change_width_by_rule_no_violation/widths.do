# The rules give every wire a width of 250.  The wide wire narrows to it;
# the thin wire and the other net's wire above it would come within 75 of
# each other, below their 150, if they widened, so both keep their width:
# no conflict is made.
check
change_width_by_rule
check
write wire out.w
quit
