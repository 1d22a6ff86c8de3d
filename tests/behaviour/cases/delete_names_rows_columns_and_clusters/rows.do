define_row a (area 0 0 40 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row b (area 0 10 40 12.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_col c (area 38 0 40 30) (alignment left) (allow_type n_transistor) (allow_orient 90)
defineRowColPair pair (add_row_column a c)
# The delete command names rows, columns and clusters as the row and
# column commands do; each goes in one step of undo.
delete row b
report rowcolumns no_b.rpt
delete column c
report rowcolumns no_c.rpt
delete row_column_cluster pair
report rowcolumns no_pair.rpt
undo
undo
undo
report rowcolumns all_back.rpt
# Only the whole words name them: a shortened word is refused, and a
# refused command ends the do file.
delete row_column pair
report rowcolumns not_written.rpt
