; Each net's routed wiring as the language sees it: the wires that carry
; shapes, their length and the box they cover, in database units.
out = outfile("routed.txt")
foreach(n getNets()
  fprintf(out "%s wires %d length %d box %d %d %d %d\n" n->netName n->wires n->actualLength
    n->routedXLo n->routedYlo n->routedXHi n->routedYHi))
close(out)
