# A and B cross; C is clean.  After the check has marked the crossing, the
# filter takes only the two connections in conflict and leaves C's wire
# where it is.
check
filter 1
check
write wires filter.w
quit
