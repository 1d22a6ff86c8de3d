check
bogus_command 1
check
