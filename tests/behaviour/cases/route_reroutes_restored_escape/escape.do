# U-1 came escaped to a through via on its right, and C's protected wire
# between K and L runs over the escape.  Via keep-outs stand on every
# other side of the pad, so the pad cannot be escaped again and its old
# escape comes back.  The router then rips that escape up as any other
# connection and routes it again round L, clear of C, to its via, in the
# one pass: no conflict is left.
check
route 1
check
write wire routed.w
quit
