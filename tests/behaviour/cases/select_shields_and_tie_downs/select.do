# SIG and SIG2 are shielded by GND; the shield word lays the shield wires
# and the vias that tie them down.
select all shields
unselect all nets
shield
select shielding SIG
report selected_objects shielding.rpt
unselect shielding SIG
select shield_tie_downs SIG
unselect shield_tie_downs SIG
select unrouted_shield_tie_downs SIG
select shielding SIG SIG2
unselect shielding SIG SIG2
select shielding NOSUCH
select shielding GND
select shielding
quit
