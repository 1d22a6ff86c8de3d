# U1 has four pads on no net: fanning the unused pins gives each of them an
# escape to a via of the net of unused pins, and no other pad.
fanout (pin_type unused)
check
write wire fanned.w
quit
