testpoint
fanout (via_share on)
filter
write wire filtered.w
