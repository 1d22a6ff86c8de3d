define (row r1 (area 0 0 1000 100) (alignment bottom) (allow_type undefined) (allow_orient 0) (add_rail VSS M1 10 inside 2 sharable))
define (row r2 (area 0 100 1000 200) (alignment bottom) (allow_type undefined) (allow_orient 0) (add_rail VSS M1 10 inside 2 sharable))
define (row r3 (area 0 200 1000 300) (alignment top) (allow_type undefined) (allow_orient 0) (add_rail VSS M1 10 outside 0))
define (column c1 (area 800 400 900 900) (alignment center) (allow_type undefined) (allow_orient 0) (add_rail VDD M2 6 inside 0) (add_rail VSS M2 6 above_center 4))
test_add_power
report io_port ports.rpt
test_delete_power
report io_port gone.rpt
test_add_power
report io_port again.rpt
quit
