route 1
quit
