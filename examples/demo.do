# The bundled example routed end to end: the conflicts of the board as given,
# the routing and clean-up passes, the conflicts left, and the session file
# that holds the result (board.ses beside the design).
check
route 10
clean 2
check
write session board.ses
quit
