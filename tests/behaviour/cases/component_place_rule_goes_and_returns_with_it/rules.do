# A component's own rule leaves with it: a component defined after the
# delete has none, and undo gives the deleted one its rule back.
select component R2
place_rule select (spacing 30)
unselect all components
delete component R2
define (component R0603 (place R3 460 550 front 0))
report place_rule defined.rpt
undo
undo
report place_rule undone.rpt
quit
