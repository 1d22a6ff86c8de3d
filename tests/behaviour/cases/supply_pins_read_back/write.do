# The supply pins of VDD are kept on U1 and U2 (U3 is no component of the
# chip) and written back with the wiring and with the routes.
write wire chip.w
write routes chip.rte
quit
