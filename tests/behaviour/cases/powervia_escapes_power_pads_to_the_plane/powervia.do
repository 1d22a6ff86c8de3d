# GND has a plane on the inner layer IN2: powervia escapes its two SMD pads
# (R2-2, U1-4) with a short wire each to a via that contacts the plane,
# and leaves the signal pads alone.
powervia
write wire escapes.w
quit
