# 
# This QA GUI AUTOMATION DO file been created since version 1.0 for KESTROVE
# It is based upon pick_net.cfg file
#
# echo picked
# echo picked
# echo go
# echo go
# echo$pk_net_on
# echo
