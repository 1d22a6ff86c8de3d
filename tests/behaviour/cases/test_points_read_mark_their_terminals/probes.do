# The wires file names four test points: the via of net A probed from the
# back, the pad J2-2 of net B (protected), a point where nothing of the
# design lies, and the pad J1-2 of net B given to net A.  The first two mark
# their terminals; the other two are reported and dropped.
read wire probes.w
report testpoint probes.rpt
write wire (include testpoint) marked.w
quit
