# Both nets are wired longer than their length rules allow, but GND feeds
# the plane on B.Cu: a power net takes no part in the length rule count,
# so the check and the length report find A alone.
check
report length lengths.rpt
quit
