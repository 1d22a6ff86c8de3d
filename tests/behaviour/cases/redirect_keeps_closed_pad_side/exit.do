# Both square pads leave by a short leg up and a long leg east.  The
# redirect turns T-1's exit to run along the long leg; U-1's
# "exit_direction" opens only its top, so its exit stays where it is.
route 1
redirect
write wire exit.w
quit
