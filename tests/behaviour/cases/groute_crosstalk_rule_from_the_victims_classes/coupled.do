# Net A belongs to two classes, FAST (first) and QUICK.  FAST couples with
# SLOW (B, C and D, beside A the whole way), QUICK with FAR (net E, first
# in the network, off at the left edge).  The coupling rule of a layer pair
# comes from the victim's own classes in their order, not from whichever
# other net comes first: FAST's rule decides, E is an aggressor all the same.
# In strict_first.dsn FAST's rule is the strict one, so A is noisy and is
# routed again on the added pass; in lenient_first.dsn it is the lenient one
# and the added pass has nothing to route.
set gtile_size 100
cb_groute 2
quit
