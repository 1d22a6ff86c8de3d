# An image that the base design lacks, defined in the session's library
# section, is there for the session's placement: the component added with
# it comes back on its side and turn, with the image's pins.
report component R20 added.rpt
quit
