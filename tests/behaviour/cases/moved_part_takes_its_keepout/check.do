# The bracket's copper keepout lies 2000 to 3000 below its pin.  Where the
# designer put it the keepout is clear of net C's wire; placed again so
# that the keepout sits across the wire (the pin 2500 above it), the check
# meets the keepout there, and no longer where the bracket was.
check
place M1 3000 7500 front 0
check
report conflicts conflicts.txt
quit
