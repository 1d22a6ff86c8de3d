# Read back as the chip's wiring, the supply pins are written as they were;
# the routes file's records name their net, so that they read back too.
write wire again.w
read routes chip.rte
write routes again.rte
quit
