# The wire through the window of the keepout is clear of it; the one
# through the keepout itself conflicts, and without it nothing does.
check
delete net THROUGH_KEEPOUT
check
quit
