# A pair leaves a connector on the top layer for one on the bottom layer:
# each member changes layer at its own via beside J2 and runs on the top
# layer at the pair's pitch of 30 mil (gap 22) to J1, where it steps onto
# its pin's line (y 416 and 384) just before the pins.  The clean passes
# route the pair again and end by removing bends: a member's wire beyond
# its via is as much the member's connection as its first, so the bend
# removal finds its partner beside it and leaves the pair's steps to the
# pins as they are.  (Before, only a member's first wire knew its
# connection: the top-layer wires were taken for wiring of no pair, each
# member's step was straightened away on its own, and the members' last
# run to J1 went 32 mil apart, at a gap of 24.)
route 5
clean 2
check
write wire pair.w
quit
