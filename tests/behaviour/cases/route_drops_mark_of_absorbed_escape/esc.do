# U-1's escape to its via crosses net B's protected wire, so the router
# rips the string U-1, via, R-1 up and routes it again as one connection:
# the new wire runs from the pad straight to R-1 and is no escape any
# more, so it is written without the fanout mark.
route 2
write wire esc.w
quit
