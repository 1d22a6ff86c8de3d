# The rules file keeps as commands the rules that were notes before, gone
# when the file was run: the region's and the padstack's rules (rule
# commands), the per-layer parts of a class, a group, a group set and a
# class pair (their definitions), a soft from-to's rule (its definition,
# with its type), the class pair's rule (a rule command) and a net's
# limits, factor, track number and switches (clauses of its rule
# command), and a net's shield and a class's layers (circuit commands).
# The route shows them acting: the wire crossing the region takes its
# width there and its class's width outside it, and the shield is laid.
report rules given.rpt (net class group group_set fromto class_class padstack region)
write rules rules.rul
route 5
write session given.ses
quit
