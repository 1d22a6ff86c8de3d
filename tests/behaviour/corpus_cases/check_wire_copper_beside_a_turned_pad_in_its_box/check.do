# U8 is a TQFP turned 135 degrees.  The +3.3V wire leaves U8-17 near its
# tip and passes the tip of U8-16 (SCLK) at 177.1 um where 203.2 is asked;
# SCLK's wire steps down along U8-16 to end on it, and two of its steps lie
# inside the pad's box but beside its copper, 196.5 um from the +3.3V wire.
# The check let the pad's box stand for that copper and found only the
# pad's conflict; it measures the steps as the user's editor does.  The
# last step's end lies on the pad's copper, and the pad itself is too near
# the +3.3V wire, so the pad stands for none of it: four conflicts, as a
# reader of the file counts them.
read wire two_wires.w
check
report conflicts conflicts.txt
quit
