check
reform_conflicts
check
write wire reformed.w
quit
