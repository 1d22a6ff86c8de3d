; Each net of the loaded design: its name, its pin count and its weight.
out = outfile("nets.txt")
foreach(n getNets()
  fprintf(out "%s %d %L\n" n->netName n->pins n->weight))
close(out)
