# The bracket's image keeps a keepout 1000 round its origin; the bracket
# stands at 6000 6000, so the keepout is there and nowhere else.  Net A
# runs straight across the board's origin, where the image's own keepout
# would stand if the image were a part; net C goes round the keepout the
# bracket carries.
route 3
write wires wires.w
quit
