# Wires read without a net: the one from J1 joins A; the one from J3 (B)
# to J2 (A) stays in B, cut loose from J2 (the check shows the short); the
# protected one touching nothing goes to Orphan_net, the plain one to a
# special net of its own.
report unconnections orphans.unc
check
write wire orphans.w
quit
