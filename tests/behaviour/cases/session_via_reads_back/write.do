write wire out.w
quit
