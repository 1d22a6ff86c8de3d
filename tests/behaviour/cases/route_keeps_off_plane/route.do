# GND's plane covers the middle of BOT and a keepout cuts TOP in two, so
# SIG, which runs best along BOT, must leave the plane's copper and go round
# it; GND's pad beyond the plane is routed to it.
route 10
clean 2
check
write wires out.w
quit
