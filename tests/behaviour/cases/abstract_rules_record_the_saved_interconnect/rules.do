# The abstract records which layers of the connectivity the interconnect
# saves keep, and on which output layer: the pad layer is joined but not
# saved, and the cut and M2 share an output layer, both told as faults of
# the saves.  Connectivity without saves asks for them.
drevo_cmd load("saved.rul")
drevo_cmd load("bad.rul")
quit
