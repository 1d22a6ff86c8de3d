select net SIG1
seedvia 100
write wire seeded.w
quit
