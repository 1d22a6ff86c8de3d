# Two shielded nets cross on neighbouring layers with their shields
# deferred: the shield word builds the loops of both and ties the loops of
# the shield net together with a via where they cross.
shield
check
write wire tied.w
quit
