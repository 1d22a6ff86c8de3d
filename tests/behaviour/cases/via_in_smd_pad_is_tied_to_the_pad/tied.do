# Each via stands in an SMD pad of its net, off the pad's centre, with no
# wire to the pad: a zero-length wire ties it to the pad.  S's bottom wire
# from its via therefore already joins A to B and is kept as read; L's
# lone via is kept too and its wire to D starts there.
report unconnections open.txt
route 2
check
write wire tied.w
quit
