# A coupling rule between the classes FAST (net A) and SLOW (B, C and D)
# adds a third global pass to the two asked for.  A runs beside the three
# SLOW nets the whole way, more than half the tracks of its one row of
# tiles, so all its noise is coupling; the layers carry no capacitance
# coefficients: the estimate puts A's coupling at 100 percent of its
# capacitance.  Under tight.dsn's limit of 99 percent A is routed again on
# the added pass; loose.dsn allows 100 percent and the pass routes nothing.
set gtile_size 100
cb_groute 2
quit
