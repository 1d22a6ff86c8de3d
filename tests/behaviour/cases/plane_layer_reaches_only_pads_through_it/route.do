route 5
quit
