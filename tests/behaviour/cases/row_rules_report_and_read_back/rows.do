# Only the id: the four required rules are named and nothing is defined.
define_row r
define_row r (area 0 0 40 2.5) (alignment auto) (allow_type n_transistor) (allow_orient 0 180xy) (repeat 3 10)
define_row p (area 0 26 40 28.5) (alignment top) (allow_type p_transistor) (allow_orient 0 0x) (max_util 0.8) (place_grid 0.25) (add_rail VDD M1 0.6 outside 0.125 SHARABLE) (attached_comp P1)
define_col c (area 38 0 40 30) (alignment auto) (allow_type n_transistor p_transistor) (allow_orient all)
define_col c (area 0 0 1 1) (alignment left) (allow_type n_transistor) (allow_orient 0)
# A port type made here, not by the design, goes with the session.
define_port_type (pad_in pad_out)
# Only a port the design holds is written: GONE was never made.
define (io_port (net OUT) (id IN) (position 0.5 15) (layer M1))
assign_io_port
define_col io (area 0 0 1 30) (alignment left) (allow_type pad_in) (allow_orient 0) (attached_port (io_port IN OUT) (io_port GONE OUT))
# An edit overwrites what its groups name; rails are added to the ones there.
edit_row p (max_util 0.5) (add_rail VSS M2 0.4 inside 0)
edit_row c (allow_orient 90 270)
edit_col nosuch (area 0 0 1 1)
edit_row r (alignment left)
defineRowColPair nrows (add_row_column r r_1 r_2)
# The copies stop at the last one the coordinate range holds.
define_row far (area 0 1000000 40 1000002.5) (alignment bot) (allow_type n_transistor) (allow_orient 0) (repeat 3 600000)
report rowcolumns rows.rpt
write session cell.ses
