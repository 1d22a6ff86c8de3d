# Each net crosses from a top pad to a bottom pad through one via, of the
# list its rules give: the class's (ONLY34, ONLY40), that of the class it
# joined last when it is in two (BOTH: via40), its own over its class's
# (OWN34).  The router once took the board's smallest via for all of them,
# and the check below counted the vias it had to refuse.
route 2
check (type use_via)
write wire vias.w
quit
