# One layer.  V runs from P to Q across the upright wire W1; keepouts above
# and below W1 close every way round its ends, so any way of V crosses W1.
# V's old wiring swings out left of P and right of Q and, on its way, also
# crosses W2 and passes too close to W2's bend.  W2 is shut in a pocket
# that the fixed wire of X closes (X runs from a pad beside the left
# keepout to a pad beside the keepout below), so W2 crosses X wherever it
# goes and never finds a clean way.
# The old wiring meets two movable wires, so no one of them is taken over
# alone; V's best priced way crosses W1 only.  Lifting W1 opens it: V runs
# over W2's pad D from P to Q, and W1 is routed again round Q's side, where
# V's old wiring was.  The check after counts only W2 crossing X.
check
clean 1
check
write wire cleaned.w
quit
