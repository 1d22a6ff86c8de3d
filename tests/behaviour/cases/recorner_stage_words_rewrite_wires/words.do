# A recorner mode runs only its own stage of the corner pass: slant turns
# the jogs diagonal, pin the pad exits, round rounds the corners, and none
# of them cuts the remaining corners as a plain recorner does.
route 10
write wire routed.w
recorner slant
write wire slanted.w
recorner pin 100
write wire pins.w
recorner round 50
write wire rounded.w
quit
