# The only way between the two pads goes around a keepout on every layer,
# far outside the pads' own box.  The wire already takes that way, so a
# clean pass that rips it up must find a way around again and keep it
# clear of the keepout; it must not give up and put the old wire back.
clean 1
check
write wire out.w
quit
