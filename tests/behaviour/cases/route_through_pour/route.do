# GND's plane covers the middle of BOT, a signal layer: it is a pour, and
# SIG, which runs best along BOT, goes straight through it (a keepout cuts
# TOP in two); the pour is poured again around SIG's wire.  GND's pad
# beyond the pour is joined to the pad in it by a wire of its own, which
# leaves that pad on BOT: on TOP the keepout covers it.
route 10
clean 2
check
write wires out.w
quit
