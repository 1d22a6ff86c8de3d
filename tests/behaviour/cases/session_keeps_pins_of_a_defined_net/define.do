define (net N3 (add_pins U2-B U3-B))
write session session.ses
