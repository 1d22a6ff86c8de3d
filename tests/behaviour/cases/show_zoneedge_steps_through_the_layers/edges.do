show zoneedge
show zoneedge
show zoneedge
quit
