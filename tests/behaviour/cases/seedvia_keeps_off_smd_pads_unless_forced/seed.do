seedvia
write wire kept_off.w
undo
seedvia -force
write wire forced.w
quit
