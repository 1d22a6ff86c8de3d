write dlx board.dlx
quit
