# One layer.  V runs from P to Q across two upright wires, W1 and W2, each
# from a pad below V to a pad above it.  Keepouts above and below the two
# wires close every way round their ends, and two more beside the board's
# sides leave V's old wiring, which swings out left of P and right of Q,
# the only room there.  So no wire finds a clean way alone: V must cross
# both wires, and each wire must pass V's old wiring.
# Lifting W1 or W2 alone opens nothing (the other still shuts V's way), so
# the take-over lifts both at once: V runs straight from P to Q, then W1 is
# routed again round P's side and W2 round Q's side, where V's old wiring
# was.  The check after counts nothing.
check
clean 1
check
write wire cleaned.w
quit
