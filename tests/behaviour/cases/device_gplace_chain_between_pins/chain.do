# Two fixed pins hold the ends of a chain of equal devices; without
# partitioning the solve spreads them evenly between the pins, in chain
# order, on the bottom edge of the row.  No row takes the p device: it is
# held where it stands.
define_row n (area 0 0 40 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
dlp_set gp_deepest_level 0
device_gplace
write session chain.ses
# Nothing left to move: the collection says so for the locking and again for
# the level solve, and no device moves.
lock component D1 D2 D3 D4 D5
device_gplace
write session locked.ses
