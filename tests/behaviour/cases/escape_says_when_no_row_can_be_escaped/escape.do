# No part of this board has 20 pins on one layer: escape finds no row of
# pins to escape, says so, and the wiring written after it is as it was.
write wire before.w
escape
write wire after.w
quit
