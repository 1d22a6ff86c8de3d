# An inverter chain between two fixed pins, its n devices kept to the
# bottom-aligned n row and its p devices to the top-aligned p row.
define_row n (area 0 0 30 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row p (area 0 6 30 8.5) (alignment top) (allow_type p_transistor) (allow_orient 0)
define_spacing (type n_transistor n_transistor) (distance 0.5 0)
define_spacing (type p_transistor p_transistor) (distance 0.5 0)
device_gplace
write session gplace.ses
device_place
report dlp_violations violate.rpt
write session placed.ses
