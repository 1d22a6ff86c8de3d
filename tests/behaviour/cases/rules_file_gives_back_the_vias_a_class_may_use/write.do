write rules vias.rul
quit
