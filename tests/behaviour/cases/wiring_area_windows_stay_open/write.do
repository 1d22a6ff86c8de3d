write wire written.w
write session written.ses
quit
