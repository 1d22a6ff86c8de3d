# Two pads of the top side are to be escaped two layers down, and neither
# can be: a keep-out on IN2 stands around A, and under B the pad Q of the
# bottom side has an escape whose via "deep" covers IN1 and IN2 round B.
# Without microvias both escapes fail.  With them A takes a via one layer
# deep instead (blind1, to IN1, beside the keep-out).  B fails at one layer
# too, so Q's escape is made again first, the two sides sharing the four
# layers (Q up to IN2 by "bury", B down to IN1 by blind1), and then B's.
read wire q.w
select component A
select component B
fanout (depth down 2) (max_len 20)
set microvia on
fanout (depth down 2) (max_len 20)
check
write wire micro.w
quit
