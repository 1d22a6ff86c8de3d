evaluate (isa(K1 rc_cluster))
define (row_column_cluster K2 (add_row_column r1 c1))
evaluate (isa(K2 rc_cluster))
define (row r1 (area 0 0 10 10) (alignment auto) (allow_type undefined) (allow_orient 0))
