define (net N3 (add_pins U2-B U3-B))
place U1 30 25 front 90
route 3
write session session.ses
