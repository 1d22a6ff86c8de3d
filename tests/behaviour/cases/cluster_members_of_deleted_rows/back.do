# The cluster is read back with the rows it still has.
defineRowColPair abc (remove_row_column c)
report rowcolumns back.rpt
