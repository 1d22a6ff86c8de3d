seedvia
seedvia 200
write wire seeded.w
quit
