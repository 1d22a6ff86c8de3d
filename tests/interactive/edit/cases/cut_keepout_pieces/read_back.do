write session read_back.ses
read wire gap.w
check
quit
