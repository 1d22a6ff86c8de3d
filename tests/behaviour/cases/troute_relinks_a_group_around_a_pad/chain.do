# One net of five pads.  On the row of tiles through the upper pads the
# net's first two edge pins are joined only through the pad between them,
# and a wire from the first runs on past the second.  Troute re-points
# that wire to join the two along the row; the completion routes what is
# left, every connection is made and nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire chain.w
quit
