unselect all family
select all family
quit
