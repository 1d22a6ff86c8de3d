# LONG and TWIN each turn one corner round a pad inside the bend; LONG is
# 250 mils over its 1750 mil maximum.  One miter pass cuts both corners at
# the first size that keeps clear of the pad (250); LONG's mitre then grows
# until LONG is within its maximum, TWIN's stays as cut.
check
miter 1
check
write wire mitred.w
quit
