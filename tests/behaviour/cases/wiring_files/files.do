write wire out.w
write routes out.rte
write session (comment first pass) out.ses
