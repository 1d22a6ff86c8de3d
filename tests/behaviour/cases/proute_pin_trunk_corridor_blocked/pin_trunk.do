# A signal wire crosses, on both layers, the way from U1's VDD pin up to the
# VDD trunk: U1's pin finds no trunk it can reach and is left; U2's pin is
# joined to the trunk as without the wire.
proute pin_trunk (net VDD) (component U1 U2)
check
write wire pin_trunk.w
quit
