# A class whose topology names a from-to, and a group of another from-to
# of the same net: the net's connections are made again around them, so
# the report lists both from-tos and the group's, rather than a net left
# without connections.
define (class T N$5 (topology (fromto J1-GND J2-GND)))
report net N$5 topology.rpt
define (group G (fromto J2-GND J3-GND))
report net N$5 group.rpt
quit
