# U is a device, C and D its decoupling capacitors.  GND keeps the order
# pin, capacitor, via: U-1 escapes onto C-1's pad (the device's pads go
# first) and C-1 to a via of the plane.  VCC keeps pin, via, capacitor:
# D-1 is escaped first, to a via, and U-2 ends its escape on that via,
# which is wired to a capacitor.  The far pads C-2 and D-2 get vias of
# their own.  Without the order rules every pad would get its own via
# (as with "fan_power_order" 0, below).
fanout (pin_type power) (via_share on)
write wire ordered.w
delete all wires (no_confirm)
set fan_power_order 0
fanout (pin_type power) (via_share on)
write wire unordered.w
quit
