smart_route (auto_miter on) (auto_force_converge on)
write wire routed.w
quit
