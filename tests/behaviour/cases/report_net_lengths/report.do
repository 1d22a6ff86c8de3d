report netlength A1 one.rpt
report netlength A* pattern.rpt
report netlength C unrouted.rpt
report netlength NOSUCH missing.rpt
