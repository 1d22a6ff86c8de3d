# U's two pads share net A, side by side 150 mil apart; W and X each have
# one pad with a far partner.  W is fanned two layers down: its via runs
# from TOP to IN2.  U's pads may share one escape pad to pad on TOP, which
# an escape two layers down cannot end on: neither pad is escaped.  Fanned
# two layers to the opposite side instead, U-1's escape goes no deeper
# than the pad it may share lies and is wired to U-2; U-2, with nothing
# left to share, escapes two layers deep for its far connection.  X, with
# no depth asked, gets a via to the layer next to its pad.
select component W
select component U
fanout (smd_share on) (share_len 200) (depth down 2)
fanout (smd_share on) (share_len 200) (depth opposite 2)
unselect all components
select component X
fanout
check
write wire depth.w
quit
