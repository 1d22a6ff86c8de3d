# A pin finds its net on every connected layer built from the layer it is
# drawn on; the file written after holds the figures on the net.  A layer
# both cut and joined by the connectivity is refused.
drevo_cmd load("tags.rul")
write session tags.ses
drevo_cmd load("refused.rul")
quit
