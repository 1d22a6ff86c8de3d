# The bonds of the session are made on the design it names and written
# back as they were read.
check
write wire bonded.w
quit
