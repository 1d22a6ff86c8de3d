# The same with "fanout_retry" 0: no second try, the six pads between the
# straight escapes stay unfanned in every pass.
set fanout_retry 0
fanout 3
check
write wire not_retried.w
quit
