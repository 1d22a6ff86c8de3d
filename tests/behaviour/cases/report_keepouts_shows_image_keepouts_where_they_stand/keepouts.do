# U1 stands at 1000 700: its image's keepouts are listed there, beside the
# board's own keepout, and not round the board's origin where the image
# defines them.
report keepouts keepouts.rpt
quit
