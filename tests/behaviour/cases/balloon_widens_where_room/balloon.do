check
balloon 20
write wire wide.w
balloon 4
write wire narrow.w
quit
