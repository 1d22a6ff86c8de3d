rotate
write placement placed.txt
quit
