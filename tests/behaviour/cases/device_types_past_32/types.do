# Seven built-in types and the first 25 of the design's fill the 32; the
# 26th is told once, and rows may still name the types that made it.
define_row a (area 0 0 60 2) (alignment bot) (allow_type t25) (allow_orient 0)
define_row b (area 0 4 60 6) (alignment bot) (allow_type t01 t26) (allow_orient 0)
define_row c (area 0 8 60 10) (alignment bot) (allow_type t01) (allow_orient 0)
report rowcolumns
