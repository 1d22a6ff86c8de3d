# K to L holds coupled-segment tables in one order only, K to M (and its
# In1.Cu part) in both, net A and class M their own, and the PCB rule two
# inter-layer clearances.  Run on a fresh load of this same design, which
# holds every one of them already, the rules file must leave them as they
# are: no table given to the order that has none, no entry or record
# doubled.
report rules given.rpt (pcb net class class_class)
write rules rules.rul
quit
