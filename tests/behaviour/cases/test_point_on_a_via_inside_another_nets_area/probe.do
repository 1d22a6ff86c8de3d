# The via of net A stands inside the copper area of net B that the wires
# file brings; the file's test point of net A probes the via, not the area.
read wire probe.w
report testpoint probe.rpt
write wire (include testpoint) probed.w
quit
