# A signal net shielded over ground with its shields deferred, the ground
# net a plane on the layer below: the shield word ties each loop down to
# the plane with a via every power_via_spacing, the vias standing clear of
# the signal, and the check finds nothing.
shield (power_via_spacing 6000)
check
write wire tied.w
quit
