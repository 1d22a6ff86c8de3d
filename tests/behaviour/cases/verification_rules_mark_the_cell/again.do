# The session read back brings the markers of the rules run with it, and
# the design keeps its own unit: its lengths are still micrometres, though
# the markers are written per inch.
write session again.ses
quit
