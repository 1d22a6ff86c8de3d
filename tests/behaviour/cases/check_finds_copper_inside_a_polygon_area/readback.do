# Read back, the area is the polygon it was, whole inside and outline.
setup_check (polygon_wire protected on)
check
write wire again.w
quit
