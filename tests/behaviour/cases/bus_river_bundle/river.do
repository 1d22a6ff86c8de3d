# A row of five connections that each rise by 10 mil over 500 mil is
# wired as one bundle on the horizontal layer; the two connections of a
# row of two pins are left to the ordinary passes.
bus
check
write wire river.w
quit
