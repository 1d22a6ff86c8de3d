# P's via and Q's via stand one above the other, 14 um apart where 150 is
# asked; via keepouts close both sides, and each via's top wire crosses
# another net's wire far from the vias.  The overlap is thin from top to
# bottom: shove moves P's via down until the clearance holds, and keeps
# that move though the wires at the via still cross where they crossed
# before.  The two crossings are left as they were.
check
shove
check
write wire shoved.w
quit
