write wire back.w
quit
