# A part defined by command on the back, turned, with a value and a
# position lock, is written into the session as an added component; read
# back over the base design it keeps all of them (the second report is the
# same as the first).
define (component R0805 (place R9 900 300 back 90 (property (value 10k)) (lock_type position)))
report component R9 defined.rpt
write session defined.ses
quit
