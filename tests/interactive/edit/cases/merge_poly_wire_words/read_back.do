read wire merged.w
write wire merged_read_back.w
quit
