# Two IO ports are placed, then relocated by command: alone they move as
# a plain translation, with a component they move with it, and a move that
# would put a port on another net's pad is refused whole.
define (io_port (net SIG1) (id p1) (side top))
define (io_port (net SIG2) (id p2) (side left 750))
assign_io_port
write wire ports.w
write session ports.ses
# Nothing selected: nothing to move.
relocate 10 10 0 0
select all io_ports
relocate 0 -100 0 0
write wire moved.w
undo
write wire undone.w
write session undone.ses
redo
write wire redone.w
# No offset: nothing happens.
relocate 0 0 0 0
# p1 would land on U1's VCC pad; p2 would leave the board.
relocate 305 -575 0 0
relocate -50 0 0 0
write wire refused.w
select component R2
relocate 100 0 0 0
write wire with_r2.w
write placement with_r2.plc
# R2 could go, p1 could not: neither moves.
relocate 205 -575 0 0
write wire with_r2_refused.w
write placement with_r2_refused.plc
# The refused relocation recorded nothing; the one before goes back.
undo
undo
write wire with_r2_undone.w
write placement with_r2_undone.plc
# Ports locked in place stay, and nothing else is selected.
unselect all components
lock sel ports
relocate 10 10 0 0
write wire locked.w
quit
