# N$5 is wired through two vias.  Its from-to J1-GND to J3-GND, taken into
# group G, passes both, so a limit of one via on the group is exceeded;
# a limit of two on the net is not, a limit of one is.
read wires routed.w
define (group G (fromto J1-GND J3-GND) (rule (max_total_vias 1)))
rule net N$5 (max_total_vias 2)
check (type max_via)
rule net N$5 (max_total_vias 1)
check (type max_via)
quit
