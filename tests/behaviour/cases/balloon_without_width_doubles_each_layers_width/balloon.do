# No width widens each segment to twice its layer's wire width where there
# is room, and the count says so rather than showing the unset value; a
# width of 0 changes nothing and says why; a width that is no number is
# refused, and the do file stops there.
check
balloon
write wire doubled.w
balloon 0
balloon wide
write wire not_written.w
quit
