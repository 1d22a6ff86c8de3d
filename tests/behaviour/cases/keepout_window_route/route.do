# The keepout runs across the whole board and A and B face each other
# through its window: the window is free to route through.
route 5
write wire out.w
quit
