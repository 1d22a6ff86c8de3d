check
reform_conflicts 9
reform_conflicts 4
check
write wire reformed.w
quit
