read marker
quit
