# U-1's escape to its fanout via crosses net B's protected ring, and the via
# already carries A's routing on to R-1, so the escape is no pad's to make
# again: the filter rips up A's whole string.  The pad is shut in and no new
# way is found; the second pass throws the string away.  The open
# connection is no escape any more: the pass and the report count it.
check
filter 2
report unconnections
write wire escape.w
quit
