# VDD's pin runs west on M1 to its trunk, past the pad of K1, where SIG's
# wide M2 wire ends and sticks out beyond the small pad.  With eco the
# wiring in the pin's corridor is shrunk after the pass: the end at K1 gets
# a shorter extension, while its end at K2, GND's corridor (which meets no
# other wiring) and FAR's wire away from every corridor keep theirs.
proute pin_trunk eco (net VDD GND) (component U1)
write wire eco_trunk.w
quit
