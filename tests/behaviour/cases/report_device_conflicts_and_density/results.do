# The device-level conflict report and the density map before any
# device-level check or density analysis ran: the conflicts banner, and
# the map's two ruler lines under each of its four words, shortened to
# the nine letters that name it; five letters name no report.
report dlp_viol
report dlp_violations window
report place_den
report placedensity density.rpt
report place_congestion congestion.rpt
report placecong window
report dlp_v
quit
