write wire again.w
quit
