# Two leads 60 by 10 of a part turned 45 degrees, 20 apart.  Net A's wire
# ends on lead 1 off its centre line, at 548,545, and runs north past the
# outer corner of lead 2 four mils short of the clearance.  No push beside
# the lead clears it: the wire is squeezed between the leads.  Shoving
# takes its end to the lead's centre (528.3,528.3) and out along the lead,
# north-east, until it is past the leads' tips by the clearance, half its
# width and two units (558.9,558.9), then back over the tips at 45 degrees
# to its old way (548,569.8) and north along it to the pad; the check after
# counts nothing.
check
shove
check
write wire pushed.w
quit
