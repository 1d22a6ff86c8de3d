set turbo_stagger on
pipeline
route 5
write wire jump.w
quit
