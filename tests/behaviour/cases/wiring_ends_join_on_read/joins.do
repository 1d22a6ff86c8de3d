write wire joined.w
quit
