# The pair of the channel case with its nets listed from the chip's pins.
# N1, routed first on its own, runs on the top layer from the connector
# and changes layer only just before the chip (at y 1660 mil).  When P1
# is routed again with N1, that change of layer gives the chip's end an
# escape channel, but none to the connector's end, 1300 mil away: a fat
# wire from a channel there ran only beside the chip, and the members
# were laid, without a search, along the join from their connector pins
# to it, 32 mil apart and uncoupled nearly all the way.  The pair finds
# no way that both members follow, and the members stay routed one by
# one, each changing layer before its chip pin (0 conflicts).
route 3
check
write wire pair.w
quit
