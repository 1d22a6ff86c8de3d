# U1-1 is the leftmost of its block's pins: it leaves by that side, to the
# trunk west of it, although a trunk above it lies nearer.  U2's pad sits
# beside its pin's origin: the wire runs straight up from the pad's centre.
proute pin_trunk (net VDD) (component U1 U2)
check
write wire exits.w
quit
