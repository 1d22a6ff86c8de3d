# A cluster keeps the names of its rows when a row is deleted; the report
# and the session leave out the name that no longer has a row, so that the
# session reads back with the cluster and its remaining rows.
define_row a (area 0 0 40 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row b (area 0 10 40 12.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row c (area 0 20 40 22.5) (alignment top) (allow_type p_transistor) (allow_orient 0)
defineRowColPair abc (add_row_column a b c)
defineRowColPair bonly (add_row_column b)
delete_row b
report rowcolumns rows.rpt
write session cell.ses
