# Only one of two crossing shielded nets is routed again after the shield
# word: its rebuilt loops run over the vias that tied their forerunners to
# the other net's loops, which end there.  The rebuilt loops are joined to
# those loops by vias again, so no loop is left floating and every
# connection of the shield net is made.
shield
protect net SIG2
route 1
check
write wire kept.w
quit
