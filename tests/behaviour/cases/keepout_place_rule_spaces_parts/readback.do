# The keepouts come back with their rules: R1 may still not go back too
# near, and the session written again carries the same rules.
check_type (include place)
place R1 500 690 front 0
check
write session again.ses
quit
