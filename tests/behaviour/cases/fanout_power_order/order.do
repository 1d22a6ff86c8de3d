# U is a device (a large part of four pins), C and D its decoupling
# capacitors.  GND keeps the order pin, capacitor, via: U-1 escapes onto
# C-1's pad (the device's pads go first) and C-1 to a via of the plane.
# VCC keeps pin, via, capacitor: D-1 is escaped first, to a via, and U-2
# ends its escape on that via, which is wired to a capacitor.  The far
# pads C-2 and D-2 get vias of their own.  Without the order (as with
# "fan_power_order" 0, below) the rule's via sharing alone decides: U-1
# and C-1 meet on one via, which the GND order forbids: the order report
# names U-1 there and no pin after the ordered fanout.
fanout (pin_type power) (via_share on)
write wire ordered.w
report power_fanout_order_violations ordered.rpt
delete all wires (no_confirm)
set fan_power_order 0
fanout (pin_type power) (via_share on)
write wire unordered.w
report power_fanout_order_violations unordered.rpt
quit
