# A component given another image starts under that image's rule: its own
# rule goes with the change, and undo gives it back.
change component_image R0805 (component R2)
report place_rule changed.rpt
undo
report place_rule undone.rpt
redo
report place_rule redone.rpt
quit
