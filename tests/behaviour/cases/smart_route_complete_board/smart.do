smart_route
write wire routed.w
quit
