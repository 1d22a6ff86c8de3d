read wire notches.w
shortcut
check
write wire cut.w
quit
