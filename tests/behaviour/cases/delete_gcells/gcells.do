# The cells outlive a run for the analyses; "delete gcells" frees them (and
# the corridors over them), after which the analysis finds none until the
# next run builds them afresh.  A second delete has nothing to free.
cb_groute 2
congestion_analysis 2 3
delete groute_block_pin
delete gcells
congestion_analysis 2 3
delete gcells
cb_groute 1
congestion_analysis 2 3
quit
