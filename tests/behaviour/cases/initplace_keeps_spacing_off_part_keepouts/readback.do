read placement placed.plc
check (type placement)
