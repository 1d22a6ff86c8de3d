# Straight after loading, before any pass has compiled the rules: SA's
# values come from its class, SB's from its own rule.
report net SA sa.rpt
report net SB sb.rpt
quit
