report status loaded.txt
write routes board.rte
write wires board.w
quit
