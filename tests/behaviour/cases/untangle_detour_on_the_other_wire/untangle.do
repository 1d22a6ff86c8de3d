check
untangle
check
write wire untangled.w
quit
