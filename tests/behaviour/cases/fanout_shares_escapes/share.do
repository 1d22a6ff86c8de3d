# U and V are alike: two pads of one net side by side 150 mil apart with a
# third pad far off, and a pad 125 mil from a through pin of its net.  U's
# pins are fanned with via sharing: U-2 ends its escape on the via U-1
# escaped to, and U-3 still gets a via of its own (a through pin is no
# via).  V's pins are fanned with pad and pin sharing: V-1 is wired to V-2
# pad to pad and V-3 to the through pin J-1, without a via; V-2 then
# still gets a via for its connection to the far pad.  The status report
# after U's fanout counts its three attempts as the current wires.
select component U
fanout (via_share on) (share_len 200)
report status fanned.rpt
unselect all components
select component V
fanout (smd_share on) (pin_share on) (share_len 200)
check
write wire shared.w
quit
