# Two rows of six pads 20 mil apart on a board of two routing layers (the
# design of fanout_bends_escapes_along_fine_pitch_rows), each pad on a net
# of its own to a header beyond its row.  On two layers the escapes are
# straight: the outer side of each row takes one at every other pad, and
# the pads between them find no straight way out (six fail alone).  With
# three passes the first is early: a pad that fails there is tried once
# more, by the search reaching twice as far, which bends its escape past
# its neighbours' vias; the later passes leave what still fails to the
# router.  Eight pads are fanned, with no conflict.
fanout 3
check
write wire retried.w
quit
