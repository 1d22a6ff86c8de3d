# The same with 48 mil vias: on no grid about the tee do they clear the
# partner's run, so each steps straight away from its partner's copper and
# the two stand a via pitch apart on either axis.
route 1
check
write wire below48.w
write session below48.ses
quit
