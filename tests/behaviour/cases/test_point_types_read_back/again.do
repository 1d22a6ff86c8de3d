read wire first.w
write wire (include testpoint) again.w
quit
