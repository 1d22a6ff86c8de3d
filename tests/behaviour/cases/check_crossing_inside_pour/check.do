check
quit
