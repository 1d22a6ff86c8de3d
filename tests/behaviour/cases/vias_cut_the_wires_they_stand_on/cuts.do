write wire cut.w
quit
