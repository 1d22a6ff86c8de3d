# Every pad of GND and VCC sits on TOP, and each net's copper is a plane
# layer between TOP and BOT: a pad reaches its plane only through a via of
# its own.  Each pad escapes to a via that joins the plane, the plane's
# copper joins the vias, and the clean-up keeps them: a via with one wire
# that its plane reaches leads somewhere.
route 5
clean 2
write wires out.w
quit
