# With the bottom layer left out of routing, smart route fans out the pads
# of the parts on the top side, the side still routed, before its route
# passes, and leaves the selection as it found it.
unselect layer BOTTOM
smart_route (auto_fanout on)
write wire routed.w
quit
