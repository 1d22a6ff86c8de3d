# Two rows whose connections shift by more than the pin pitch over a long
# run, one up and one down: each wire jogs once, the jogs stacked one
# pitch apart so that no wire of a row crosses its neighbour.  A keepout
# on the jog of W3 leaves that connection to the ordinary passes.
bus
check
write wire stair.w
quit
