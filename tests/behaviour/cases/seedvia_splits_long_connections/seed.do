seedvia
seedvia 200
write wire seeded.w
report status seeded.rpt
quit
