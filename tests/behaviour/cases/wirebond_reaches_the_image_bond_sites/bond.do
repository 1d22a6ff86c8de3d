# The dies' pads stand on the sites of their image (turned and on the back
# as U2 is); the site on a padstack of no layer is left out.  Deleting the
# bonds leaves the site pads free, so the bonds read back land on them;
# placing U1 elsewhere takes its free pads along (the check is off for
# that move: the spot is about the bonds, not about the placement rules).
wirebond
write wire bonds.w
delete wirebond
read wire bonds.w
write wire bonds_again.w
delete wirebond
checkmode off
place U1 600 500 front 0
wirebond U1
write wire moved.w
quit
