# The halo analysis of compiled rules gives each layer they read a place
# of its own, 63 at most: rules reading 64 layers cannot run.
drevo_cmd load("most.rul")
drevo_cmd load("toomany.rul")
quit
