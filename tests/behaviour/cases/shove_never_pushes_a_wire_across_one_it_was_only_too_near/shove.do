# N1 runs over N2's via, and N3 ends 6 below N1's centre line, already too
# near N1.  Pushed off the via, N1 would go 8 down and run across N3's end:
# a short where there was only a clearance conflict.  That push is not
# kept; the via shifts off N1 instead, and what is left is N1 too near N3,
# as it was.
check
shove
check
write wire shoved.w
quit
