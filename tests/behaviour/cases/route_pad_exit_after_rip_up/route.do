# Pad 2 sits in a row at the least pitch, a keepout above it: its only way
# out is down, where its old wire runs. That wire passes too close to pad 5,
# so the pass rips it up and routes again; the search must not meet the
# wire it is replacing, or it finds no way out of the pad and the conflict
# stays. Routed again, the wire runs straight down to pad 4.
check
route 3
check
write wire routed.w
quit
