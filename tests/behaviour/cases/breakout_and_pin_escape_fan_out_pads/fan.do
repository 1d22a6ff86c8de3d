# On the unrouted board breakout gives each signal SMD pad an escape wire
# and via; taken away, pin_escape makes the same escapes for signal and
# power pins alike.
breakout
write wire breakout.w
delete all wires (no_confirm)
pin_escape
write wire escaped.w
quit
