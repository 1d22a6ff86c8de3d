pipeline
set turbo_stagger on
pipeline
route 5
write wire rows.w
set turbo_stagger off
pipeline
quit
