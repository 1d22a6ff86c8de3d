# Read back, the area is the polygon it was, whole inside and outline.
read wire defined.w
check
write wire again.w
quit
