# The board changed: components moved, turned, put on the back and locked.
place R1 500 500 back 0
place R2 500 1000 front 45
place U1 1400 800 front 90
place J1 200 750 back 90
lock component U1 (type position)
# The changed board without wiring, which the wiring kinds are read into.
write session bare.ses
# Then key bindings, a floor plan, markers, a copper area, rules of the
# board's objects, routing, test points and protected wiring.
define (room RM1 (rect signal 0 0 1000 1000) (height 500 -1) (include R1 R2 (type hard)))
define (room RM2 (rect TOP 1000 0 2000 1500) (include remain) (power_dissipation 2.5))
define (cluster C1 (comp R1 R2))
read marker marks.mrk
defkey (F9 shift) (route 1; clean 1)
define (poly_wire (rect TOP 1700 1200 1900 1400) (net GND))
rule class FAST (clearance 9)
rule group g1 (width 11)
rule class FAST (parallel_segment (gap 50) (limit 500))
rule net SIG1 (parallel_noise (gap 20) (threshold 100) (weight 0.01))
rule net SIG1 (width 12)
rule layer BOTTOM (width 9)
circuit net VCC (priority 5)
circuit class FAST (priority 7)
rule net VCC (testpoint (insert on) (side front) (center_center 50))
route 5
clean 1
testpoint
protect net GND
