# The designer's board pours GND over both layers of its left half, and
# every pin there is reached by its own wires through the pour: the pour is
# filled again around them, so no pin counts as walled in and the conflict
# report lists none.
check (type inaccessible_pin)
report conflicts (type inaccessible_pin) conflict.rpt
quit
