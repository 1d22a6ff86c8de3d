# GND's only pad sits on TOP over a window of its plane on BOT.  The plane
# lies on a routing layer, a pour, and no pin or via of GND reaches its
# refill: the user's editor drops that copper, so the lone pad owes nothing
# and the passes lay no via out to it.
route 5
write wires out.w
quit
