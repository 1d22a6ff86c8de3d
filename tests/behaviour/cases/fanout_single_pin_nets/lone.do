# U-3 is alone on its net and U-2 on none; H-1 is an unused through pin.
# Single-pin nets are fanned only when asked for, unused pads the same, and
# a through pin reaches both layers already.
fanout (pin_type signal)
fanout (pin_type single)
fanout (pin_type unused (exclude_through_pins))
fanout (pin_type unused)
check
write wire fanned.w
quit
