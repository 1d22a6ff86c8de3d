route 3
write session routed.ses
quit
