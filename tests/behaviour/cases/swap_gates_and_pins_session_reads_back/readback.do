write network back.net
swap gates
swap pins
write session again.ses
quit
