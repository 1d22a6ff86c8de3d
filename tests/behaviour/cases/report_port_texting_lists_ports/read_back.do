read routes ports.rte
report port_texting read_back.rpt
quit
