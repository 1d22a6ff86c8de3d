eco work.ses
check
write session back.ses
report keepouts after.txt
quit
