# The class is defined after the wiring is read; a matching rule given to
# it, by the rule command or inside the definition, measures the nets'
# copper as it stands, so the report shows the wires rather than sets
# without wires.  A match tolerance of a length counts database units:
# 25400 is ten mils, shown as the window's width.
read wires routed.w
define (class DATA D+ D-)
rule class DATA (match_net_length on (tolerance 25400))
report length by_rule.rpt
define (class CTRL D+ D- (rule (match_net_length on (tolerance 25400))))
report length in_definition.rpt
quit
