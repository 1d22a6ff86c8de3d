read routes board.rte
report status routes.txt
delete all wires (no_confirm)
read wires board.w
report status wires.txt
quit
