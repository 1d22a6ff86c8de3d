route 3
clean
write wire nothing.w
