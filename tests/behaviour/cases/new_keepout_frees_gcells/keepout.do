# The cells' capacities were measured without a keepout that comes later:
# a keepout defined or read from a file frees them (the analysis then finds
# none until the next run), while a file that brings no keepout keeps them.
cb_groute 1
define (keepout K1 (rect TOP 900 600 1000 900))
congestion_analysis 2 3
cb_groute 1
read keepout none.ses
congestion_analysis 2 3
read keepout one.ses
congestion_analysis 2 3
quit
