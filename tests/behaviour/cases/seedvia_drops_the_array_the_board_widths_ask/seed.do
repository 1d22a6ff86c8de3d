# The board's wires are 30 wide and its only via is an array template.
# Before any route has built the via table, the seed via is asked of the
# via list: the template answers with its array for those widths (3 by 3
# cuts), not with the one cut, and the route then joins both pins to it.
seedvia 300
route 5
write wires seeded.w
check
quit
