# A pair between two parts whose pad columns stand 20 mil apart, the far
# column 10 mil higher: too close for the pair's fat wire (38 mil) to run
# between them once it is cut back to its clearance from the pads at
# either end.  The members are joined pad to pad instead, each in one
# turn, side by side at the pair's gap, without crossing, in the first
# pass; N1 steps 5 mil down as it leaves U2-2, so that it keeps the gap
# from what is left of P1 beyond U1-1's pad (23 mil; running straight it
# came 18 from it).  Before, the fat wire's search found no way between
# the columns and went round both parts: P1 ran 440 mil and N1 200 where
# 50 do.
route 5
check
write wire pair.w
quit
