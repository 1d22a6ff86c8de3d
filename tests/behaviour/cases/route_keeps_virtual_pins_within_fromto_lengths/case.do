# Each virtual pin is placed where the length rules of its from-tos let the
# route meet them: V1 no farther from J1 than 800 mil, V2 far enough from
# J4 for 1700 mil.  J7 and J8 lie 1400 mil apart, so V3 cannot give both of
# its from-tos the 400 mil they may take: the check counts the two as length
# conflicts and the report marks them.  Every virtual pin stays through the
# passes that try again.
route 5
check
report length lengths.rpt
write wire routed.w
quit
