# With vias allowed on the pads the via stands in the top pad itself and
# the whole run is on the bottom layer.
via_on_pin on
route 3
write wire in_pad.w
quit
