write session read_back.ses
quit
