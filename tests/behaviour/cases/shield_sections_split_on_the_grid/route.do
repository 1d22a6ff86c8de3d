# The shields are cut into sections of their tie-down interval, each tied
# down by a stub of its own.  The layer has a manufacturing grid: the cuts
# fall on it, short of the section length rather than past it.
grid manufacturing 25
route 10
check
write wire routed.w
quit
