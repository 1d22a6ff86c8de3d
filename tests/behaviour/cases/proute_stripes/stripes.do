# A horizontal stripe of VDD on M1 through the VDD pins (the GND pins lie
# below it), then vertical VDD stripes on M2 joined to it by vias where they
# cross; GND stripes beside them on M2 must clear the VDD ones.  The M1
# stripe covers both VDD pins, so VDD is left with no open connection;
# GND (its stripes miss its M1 pins) and SIG stay open.
proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400)
proute stripe (net VDD) (layer M2) (direction vertical) (first_offset 300) (gap 200) (insert_via on)
proute stripe (net GND) (layer M2) (direction vertical) (first_offset 360) (gap 200)
check
write wire stripes.w
report unconnected unconnected.rpt
quit
