shortcut
check
write wire cut.w
quit
