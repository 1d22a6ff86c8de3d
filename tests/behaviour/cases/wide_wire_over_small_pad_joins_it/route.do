# P2 is a small pad 2 mil beside P1; the wide wire that leaves P1 covers it
# with its end, though its centre line passes it by.  The editor takes P2 as
# joined by that copper, and so does the count: N owes no connection, and
# the session read back counts the same.
report unconnections before.rpt
route 5
write session cover.ses
quit
