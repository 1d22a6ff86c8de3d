# The three GND pads were escaped to one via of the plane, 100 and 200 mil
# long.  A fanout allowing no sharing and escapes of at most 60 mil rips
# that escape up (the via goes with it) and gives each pad its own short
# escape to a via of the plane.  Nothing else is ripped: the second fanout
# finds every escape good.
read wires escapes.w
fanout (pin_type power) (max_len 60)
check
write wire after.w
fanout (pin_type power) (max_len 60)
write wire again.w
quit
