# A signal net shielded over ground with its shields deferred, the ground
# plane two layers down: named as the layer the loops are tied down to,
# each tie-down is a stack of a via onto the middle layer and one from
# there onto the plane, standing on the loop's outer edge clear of the
# signal, and the check finds nothing.
shield (power_layers gnd_layer) (power_via_spacing 8000)
check
write wire tied.w
quit
