route 25
clean 1
smart_route
write wire routed.w
quit
