read wire stair.w
unbend
check
write wire unbent.w
quit
