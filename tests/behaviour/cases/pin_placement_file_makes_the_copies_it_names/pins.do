# BLK has one pin A; two.pin names A twice.  The second entry makes a
# second A in BLK with the file's rectangle (centre 95 -20), and every BLK
# component a second A at that offset: U1 (at 200 300) at 295 280, U3
# (turned 90) at 620 395, each on its first A's net and joined to it.  The
# file's Q is in no image and is skipped.  Read back, a.pin gives the same
# file.  C is on no net, so unconnected.pin's second C has no pin to join:
# the read fails and the batch stops there.
read pin_placement two.pin
write pin_placement a.pin
report component U1 u1.rpt
report component U3 u3.rpt
read pin_placement a.pin
write pin_placement b.pin
read pin_placement unconnected.pin
quit
