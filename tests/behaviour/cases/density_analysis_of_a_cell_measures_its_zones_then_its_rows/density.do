# Without rows the device-level analyzer has nothing to analyse: the cell's
# zones are measured instead (the cell has no via, so one wire per via).
set wrt_density 1
density_analysis
# With rows the same word runs the device-level analyzer: the map is the
# one device_density_analysis makes of this cell.
define_row n (area 0 0 20 5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row p (area 0 10 20 15) (alignment top) (allow_type p_transistor) (allow_orient 0)
dlp_set dp_annealing_seed 1
density_analysis
report place_density density.rpt
# Its shortest form runs the same analysis; one letter less is no command.
density
report place_density again.rpt
dens
