# A and B cross; the check marks both.  Once B's wire is deleted A crosses
# nothing, and the check says so: the filter routes B and leaves A's wire
# as it is.
check
delete net B
check
filter 1
check
write wires filter.w
quit
