# GND's plane covers the middle of BOT.  A wire of another net that crosses
# it, and a via and wire of another net wholly inside it, come closer to its
# copper than the clearance; GND's own wire in it and a wire over it on TOP
# do not.
check
report conflicts
quit
