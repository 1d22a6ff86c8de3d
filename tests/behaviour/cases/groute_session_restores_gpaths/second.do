# The session written after the global route holds each connection's
# global path; read back, the next global route restores all six of them
# (the trace line counts them) and the detail route follows them to the
# same wiring the first run's paths would have given.
cb_groute 1
route 1
write wires restored.w
quit
