read wire hole.w
write wire hole_read_back.w
quit
