# Three parts stand 80 mil clear of three keepouts.  The first keepout's
# place rule asks 100 mil of everything, the third's 50 mil of surface-mount
# parts only, the second has none: only R1 is too near.
check_type (include place)
check
# Moved to 110 mil off, R1 is clear; the place command refuses to put it
# back too near.
place R1 500 720 front 0
check
place R1 500 690 front 0
# A new keepout changes the structure, so the session carries every keepout,
# the rules with them.
define (place_keepout (rect signal 400 1400 600 1600))
write session spaced.ses
quit
