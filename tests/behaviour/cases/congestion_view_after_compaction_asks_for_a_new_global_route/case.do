# Compaction measures the room of every gap with global routing's cells and
# then moves the components.  The cells it leaves were measured over the places
# before the moves (and over the old boundary): the congestion view after
# it finds no cells, as before any global route, instead of painting those.
pre_route_compaction (design_size variable) (direction V) (y_change 300)
congestion_analysis
quit
