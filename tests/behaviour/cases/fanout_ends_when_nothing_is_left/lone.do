# U's two pads are each alone on a net.  The first of the three passes
# escapes both to vias, which leaves nothing to route and no conflict: the
# passes end there (no second "Attempts" line).  The clean-up that the
# last pass runs keeps both escapes, although nothing reaches their vias.
fanout 3 (pin_type single)
write wire lone.w
quit
