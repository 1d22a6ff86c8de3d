# A row of five connections that each rise by 10 mil over 500 mil: troute
# wires them as one bundle on the horizontal layer before it cuts anything
# at the global tiles; the two connections of a row of two pins are left
# to the tracks and the completion.  Nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire river.w
quit
