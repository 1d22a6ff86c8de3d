route 2
write wire plain.w
delete all wires
groute 3
route 2
write wire guided.w
quit
