route 5
check
write wire out.w
quit
