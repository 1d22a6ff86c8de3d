rule pcb (clearance 20)
check_area 1000 1000 0 0
select net A
check_area 2000 0 0 1000
undo
undo
undo
select net C
undo
check (type placement)
redo
check (type placement)
undo
check
undo
quit
