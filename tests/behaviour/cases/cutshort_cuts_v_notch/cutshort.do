# The VCC wire leaves J1 on a diagonal, steps 50 mil north and runs east:
# cutshort carries the diagonal on to the run, so the step and its two
# corners go.  A second cutshort finds nothing left to cut.
read wire notch.w
cutshort
write wire cut.w
cutshort
write wire cut_again.w
quit
