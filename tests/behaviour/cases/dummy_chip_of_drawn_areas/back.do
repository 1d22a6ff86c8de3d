write network chip.net
quit
