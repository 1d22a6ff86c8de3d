write network partial.net
quit
