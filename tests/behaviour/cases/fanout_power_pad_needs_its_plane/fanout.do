# GND's plane covers only the right half of the inner layer IN2.  Its pad
# U1-4 stands over the plane: its escape drops a via that contacts it.  Its
# pad R2-2 stands off the plane: a via there would meet no plane, and would
# only move the pad's connections onto a via the router need not use, so
# R2-2 gets no escape, though GND joins it to other pins by connections.
# The signal pads are escaped as ever.  With "inspect_fail" 1 the first
# power pad left without an escape is shown (R2-2 at 500 1040).
set inspect_fail 1
fanout
write wire escapes.w
quit
