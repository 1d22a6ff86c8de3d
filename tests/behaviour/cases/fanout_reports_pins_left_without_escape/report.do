# Two rows of six pads 20 mil apart on two routing layers (the design of
# fanout_retries_failed_pins_in_early_passes).  Before any fanout every pad
# is listed; one pass fans every other pad of each row and leaves the six
# between them, which the report lists with their nets, places and
# padstacks and the highlight counts.  Asking for power pins only finds
# none: every net here is a signal net.
report no_fanout before.rpt
fanout
report no_fanout after.rpt
highlight no_fanout
fanout (pin_type power)
report no_fanout power_only.rpt
quit
