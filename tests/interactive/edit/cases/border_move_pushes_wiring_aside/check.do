# The pushed wire and the moved plane read back as they were written,
# clear of each other.
check
quit
