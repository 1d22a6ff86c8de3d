define_row r (area 0 0 40 2.5) (alignment bot) (allow_type n_transistor) (allow_orient 0) (repeat 2 10)
define_col c (area 38 0 40 30) (alignment left) (allow_type n_transistor) (allow_orient 90)
defineRowColPair pair (add_row_column r r_1)
# Only the clusters go; the rows and the column they named stay.
delete all row_column_cluster
report rowcolumns no_cluster.rpt
undo
report rowcolumns cluster_back.rpt
# Every row and every column go in one step, and come back with undo.
delete all row_columns
report rowcolumns none.rpt
undo
report rowcolumns all_back.rpt
