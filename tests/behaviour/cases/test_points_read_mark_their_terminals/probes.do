# The wires file names five test points: the via of net A probed from the
# back, the pad J2-2 of net B (protected), a point where nothing of the
# design lies, the pad J1-2 of net B given to net A, and the copper area of
# net B the same file brings, probed from the back.  The first two and the
# last mark their terminals; the other two are reported and dropped.
read wire probes.w
report testpoint probes.rpt
write wire (include testpoint) marked.w
quit
