# The design box is 40 x 20.  The pads of A and B (4 x 4 each) overlap by
# half and C's stands alone: 24 + 16 of the 800 are covered, 0.05.  The
# io_frame's pad would cover the whole box but the frame does not count.
# "show_space" writes the same report under that name.
report utilization util.rpt
report utilization show_space
quit
