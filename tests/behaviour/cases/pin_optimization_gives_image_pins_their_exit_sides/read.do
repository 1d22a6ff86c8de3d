read pin_placement given.pin
report image BLK read.rpt
quit
