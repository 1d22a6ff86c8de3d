# Two pairs of equal connectors face each other: each pair's connections are
# wired from the middle pin outward, the first by search and the others as
# shifted copies of it.
bus
check
write wire bus.w
quit
