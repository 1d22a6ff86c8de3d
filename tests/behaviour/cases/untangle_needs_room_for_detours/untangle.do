check
untangle
check
write wire kept.w
quit
