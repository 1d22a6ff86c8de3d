# The abstract records the layer sequence and the labels of the
# connectivity beside its vias, by the output layers of the saves; the
# statements a connectivity cannot take say why.
drevo_cmd load("labels.rul")
drevo_cmd load("bad.rul")
quit
