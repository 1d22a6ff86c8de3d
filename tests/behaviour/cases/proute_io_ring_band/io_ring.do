# No net is named: the rings join the nets of the pins in each pad's ring
# band, the 25 mil nearest the chip's edge.  VDD's pins lie there; SIG's lie
# deeper inside the pads, so SIG is no ring net and its wiring is not
# protected with the rings.
proute io_ring (component P*)
write wire io_ring.w
quit
