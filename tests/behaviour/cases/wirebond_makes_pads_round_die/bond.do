# Tall pads go above and below the die, wide ones beside it, each at the
# nearest place clear of the die's pins and of the pads made before; pin 7
# has no net and gets none.  The pads and bonds read back as they were made.
wirebond U1 (bond tallbond 60 widebond 60)
check
write wire pads.w
delete wirebond
read wire pads.w
write wire pads_again.w
quit
