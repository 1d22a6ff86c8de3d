# The same rows escaped in three passes.  The first of them, an early
# pass, pays ten times for length and twice for bends, so that its escapes
# stay short: the bent escape of net B4 runs along the channel to a via
# beyond the row's end, where a single pass takes it round the row's end
# and back under the row to a via below it.
fanout 3
check
write wire fanned_early.w
quit
