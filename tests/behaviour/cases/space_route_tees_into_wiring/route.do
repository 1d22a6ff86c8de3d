# A, B and C are pads of one net; A and B are already joined by a straight
# wire, C sits 300 above its middle. The space-tile router seeds the wiring
# of A's end as well as its pad, so C's connection runs straight down and
# tees into the wire there, which is split at the junction, rather than
# running 700 to a pad.
spaceroute 2
check
report status status.txt
write wire routed.w
quit
