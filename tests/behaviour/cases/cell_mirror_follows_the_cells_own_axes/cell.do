select component N1
select component N2
write placement before.plc
relocate 0 0 0 0 (mirror x)
write placement mirrored.plc
undo
write placement undone.plc
