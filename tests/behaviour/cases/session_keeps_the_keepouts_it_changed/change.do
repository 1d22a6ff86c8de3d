define (keepout k1 (polygon TOP 0 100 1000 300 1000 300 1200 100 1200))
define (wire_keepout (rect BOTTOM 600 50 700 150))
define (keepout (rect TOP 1000 1000 1200 1200) (sequence_number 4))
forget keepout k_design
report keepouts changed.rpt
write session changed.ses
quit
