# 
# This QA GUI AUTOMATION DO file been created since version 1.0 for KESTROVE
# It is based upon net_width.cfg file
#
# echo setting $net
# echo setting GND
# echo show $outfile
# echo show "my board.ses"
# echo note '$note' for $ ( net )
# echo note '' for GND
# rule net $net ( width $width )
rule net GND (width 12.5)
