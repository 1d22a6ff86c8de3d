setexpr width (12.5)
setexpr net ('GND')
setexpr outfile ('my board.ses')
