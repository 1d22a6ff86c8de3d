# C's pins lie 330 apart and 60 beside D's fixed wire; C's rule allows 300
# closer than 100.  The run out of each pin counts from the pin's centre, so
# the straight wire, 30 too long, is not taken.
route 5
check
write wire routed.w
quit
