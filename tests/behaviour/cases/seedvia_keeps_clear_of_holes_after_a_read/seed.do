seedvia
check
write wire seeded.w
quit
