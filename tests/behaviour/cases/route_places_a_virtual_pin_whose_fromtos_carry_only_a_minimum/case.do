# A minimum length is no reach: each virtual pin goes where its partners
# put it, half way between its two pins, and is not pulled onto the pin at
# the far end of its minimum.  From J1 to V1 is 700 mil there, short of the
# from-to's 1000: the route lengthens that wire to 1000.  V2's two from-tos
# of 700 mil each meet their 400 as they lie.
route 3
check
report length lengths.rpt
write wire routed.w
quit
