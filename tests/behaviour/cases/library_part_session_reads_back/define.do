# A part whose image and padstack only the part library has is defined by
# command and its pin put on a net; the session carries the image and the
# padstack, so that the second run, reading the session over the base
# design, makes the part again where it was, with its pins and their net,
# and a session written there carries them on.
define (component R0603 (place R20 300 300 front 0))
define (net SIG1 (add_pins R20-1))
report component R20 defined.rpt
write session defined.ses
quit
