# GND turns a right angle and SIG2 bends off east at no named angle.
# Rounded, the right angle becomes one quarter arc: the runs into and out
# of it are no corners of their own.  The bend stays "Other Angle".
report corners before.rpt
recorner round 50
report corners after.rpt
quit
