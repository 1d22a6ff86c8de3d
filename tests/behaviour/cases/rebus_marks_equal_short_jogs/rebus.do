# Three five-segment wires between pins: SHORT jogs aside by 20 and back by
# 20 (within eight wire widths), LONG by 100 and back (too far to be a bent
# bus member), ASKEW by 20 and then 80 to a pin off its line.  Only SHORT
# is a bus jog.
read wire jogs.w
rebus
quit
