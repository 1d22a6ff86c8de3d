# Without end extensions to shorten, the end of a wire that sticks out past
# its pad is cut off and laid again at the width of the rules: each end of
# the wide wire becomes a narrow wire of its own from the pad to a new
# junction point, and nothing reaches the other net's pad any more.
set trim_extensions off
check
shrink_wire
check
write wire out.w
quit
