route 25
quit
