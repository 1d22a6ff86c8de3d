write routes board.rte
quit
