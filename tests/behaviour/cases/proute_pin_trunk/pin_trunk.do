# Each VDD pin of the two blocks is joined to the VDD trunk above them; the
# trunk is split where the pins' wires meet it.
proute pin_trunk (net VDD) (component U1 U2)
check
write wire pin_trunk.w
report unconnected unconnected.rpt
quit
