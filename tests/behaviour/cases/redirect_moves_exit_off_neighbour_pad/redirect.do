# Net A leaves U1 with a short run east and turns north beside U2, inside
# U2's clearance.  The redirect takes the exit north first, out past U1's
# clearance zone, and only then east onto the old run: no conflict is left.
check
redirect
check
write wire redirected.w
quit
