# Every pad's escape may leave only by the sides its image pin's
# "exit_direction" opens, as the placed part shows them: U leaves by its
# top; R, the same image turned a quarter, by its left; M, on the back
# (mirrored), leaves the image's "right" by its left; W's value of two
# words, written without quotes, lets it leave by its bottom or right.
# The second run reads a design whose quoted value holds a blank that its
# syntax does not let a quote hold: the value runs on to the next pin,
# which is refused, not swallowed.
fanout
write wire turned.w
quit
