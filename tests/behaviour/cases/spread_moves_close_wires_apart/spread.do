# Two wires of different nets run side by side, their edges 10 mil apart:
# spread asked for 20 mil between wires pushes them apart until they keep
# it, and both nets stay connected.
spread (extra 20 (type wire_wire))
write wire spread.w
quit
