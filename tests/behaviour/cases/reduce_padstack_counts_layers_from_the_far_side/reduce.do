# U1 sits on the back: its padstack's first layer is B.Cu.  Pin 1 is wired
# on F.Cu alone, the padstack's last layer, and keeps the whole pad there:
# net D's wire on F.Cu, 600 from the pin's centre, still conflicts.  Net
# C's wire on B.Cu passes as close but meets the reduced pad and is clear.
# Pin 2 (mirrored to x -3000) has no wire and is reduced on every layer.
check
report conflicts before.txt
reduce_padstack on
check
report conflicts after.txt
write gerber pads
quit
