report placement all.rpt
select component U3
report placement selected.rpt
