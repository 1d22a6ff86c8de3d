# The power route is one step of undo, like route: after the VDD rail is
# routed, the GND rail's cell-row route is taken back to the VDD wiring
# alone (power_undone.w is power_before.w) and made again (power_redone.w is
# power_after.w); a ring of GND round the cells is taken back to the two
# rails (ring_undone.w is power_after.w) and made again (ring_redone.w is
# ring.w).
proute cell_row (net VDD) (component C*)
write wire power_before.w
proute cell_row (net GND) (component C*)
write wire power_after.w
undo
write wire power_undone.w
redo
write wire power_redone.w
proute ring (net GND) (primary_layer M1 M2) (components C1 C2 C3 C4)
write wire ring.w
undo
write wire ring_undone.w
redo
write wire ring_redone.w
quit
