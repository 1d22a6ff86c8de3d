write placement
read placement style.plc
write placement (changed_only) changed.plc
write placement out.plc
write placement (reset_changed) (changed_only) again.plc
write placement
