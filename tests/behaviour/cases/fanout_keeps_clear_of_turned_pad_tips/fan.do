# Two rows of fine-pitch pads on a board of two routing layers, each pad on
# a net of its own to a header beyond its row, and just above the upper row
# two small parts turned by 45 degrees, whose pads' tips stand out from the
# router's pieces of them.  The bent escapes of the upper row pass between
# the parts: one clear of the pieces but nearer a tip than the clearance is
# refused, so that the fanout leaves no conflict that the check counts.
fanout 3
check
write wire fanned.w
quit
