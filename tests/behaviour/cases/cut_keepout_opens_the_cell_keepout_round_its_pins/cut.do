# Loaded with -nocutout, so that the keepout stands whole until a command
# cuts it.
# Cell U1's keepout covers the whole cell on M1, its pin A included, so the
# wire that leaves A northwards runs through it: one clearance conflict.
# An explicit distance of 0 cuts nothing.  A distance of 10 opens a
# rectangle 10 round the pin, which reaches past the keepout's top edge and
# leaves the wire 11 from the keepout on either side: no conflict is left.
# A cut from the selected pins needs a direction, and the batch ends there.
check
cut_keepout 0 (cut_type image)
check
cut_keepout 10
check
cut_keepout from_selected_pins
check
quit
