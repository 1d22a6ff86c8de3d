# L to K holds coupled-segment tables that K to L has not; the rest of the
# pair both orders share.
report rules given.rpt (class_class)
write rules rules.rul
quit
