# On four layers smart route first routes the buses, then fans the SMD pads
# out to vias and reports how many escapes it made, before its route passes.
smart_route (auto_fanout on)
write wire routed.w
quit
