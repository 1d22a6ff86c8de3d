# The session brought over the design by eco: the keepouts come back as
# given, windows and all, and the session written after holds them so.
eco changed.ses
report keepouts eco.rpt
write session back.ses
quit
