reform_conflicts
write wire unchanged.w
quit
