write wire written.w
delete all wires (no_confirm)
read wires written.w
write wire readback.w
quit
