# GND has no plane: its pour on BOT stands for one.  The three pads were
# escaped to one via of the pour, 100 mil long, and the wiring is read
# back.  A fanout allowing escapes of at most 60 mil rips that escape up as
# a power escape: the pads get their zero-length wires back, each gets a
# short escape to a via of its own, and no pad-to-pad connection is left.
# The route then finds nothing to do: every pad reaches the pour through
# its via, none is joined to its neighbours on TOP.
read wires escapes.w
fanout (pin_type power) (max_len 60)
check
write wire after.w
route 5
write wire routed.w
quit
