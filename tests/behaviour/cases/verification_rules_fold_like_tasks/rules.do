# What the rules compute twice is computed once, and a check asked twice
# marks once; a difference with its layers swapped is computed apart.  The
# files written after each hold its markers.
drevo_cmd load("folded.rul")
write session folded.ses
drevo_cmd load("kept.rul")
write session kept.ses
quit
