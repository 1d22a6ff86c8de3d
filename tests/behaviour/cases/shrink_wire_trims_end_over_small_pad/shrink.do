# A wire twice as wide as the square pads it ends on sticks out past each
# pad's far edge: 100 from the pad of another net, where 150 is asked.
# shrink_wire cuts both ends back to the pads' edges with shorter end
# extensions: the conflict goes, and the written wire carries the
# extensions, which read back as they were written.
check
shrink_wire
check
write wire out.w
delete all wires
read wires out.w
check
quit
