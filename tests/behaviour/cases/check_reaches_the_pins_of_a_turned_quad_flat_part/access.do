# U8, a quad flat part of three long pads a side at a TQFP's pitch, is
# turned 45 degrees, so its pads are stored as strips along their slanted
# sides.  The router escapes every pin through a via beyond its tip and
# connects them all without a conflict; so the pin-access check must find
# each of them reachable.  The boxes of the strips once stood out of the
# slanted edges like stairs and walled in the middle pad of each row.
fanout
route 10
check
check (type inaccessible_pin)
quit
