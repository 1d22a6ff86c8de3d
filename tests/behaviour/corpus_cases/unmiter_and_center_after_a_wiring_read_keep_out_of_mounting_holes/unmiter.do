# As critic and miter (see the case beside this one): straight after the
# wiring is read, unmitering must see the mounting holes' keepouts.
unmiter
check
quit
