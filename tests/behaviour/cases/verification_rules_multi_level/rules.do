# A multi-level parasitic of the verification rules declares capacitances
# between pairs of its layers; what does not make one is said, and the
# rules do not run.
drevo_cmd load("levels.rul")
drevo_cmd load("nocap.rul")
quit
