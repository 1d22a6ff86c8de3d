edit_row r1 (area 0 0 100 15)
define_port_type (pad_in)
defineRowColPair K (add_row_column r1 c1)
write session session.ses
