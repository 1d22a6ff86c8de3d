route 1
write wire out.w
quit
