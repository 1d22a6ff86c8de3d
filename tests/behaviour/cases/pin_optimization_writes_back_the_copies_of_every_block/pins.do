# Two blocks of image BLK.  U1's pin F faces U2 above and U4 on the right,
# U3's pin F faces U8 above and U9 below: each block's side assignment
# gives its F a second physical pin, a new pin of BLK.  The write-back puts
# U1's pins into BLK and then the one pin of BLK that only U3 has, its
# copy of F, so a.pin lists F three times: U1's two (top, right) and U3's
# copy on the bottom.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
write pin_placement a.pin
quit
