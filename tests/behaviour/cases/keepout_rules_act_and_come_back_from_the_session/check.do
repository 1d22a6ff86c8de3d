check
write session back.ses
quit
