# A bad form in a do file ends the do file: nothing after it runs.
groute 0
write wire never.w
quit
