; The heap check looks over the profiler's tree too: a path charged with
; more than ten million bytes is sound but improbable, and each node that
; holds so much (the top level's and phGrow's) is worth a warning.
profile('memory)
procedure(phGrow(n) let((l) for(i 1 n l = list(i i i)) n))
phGrow(200000)
unprofile()
ilCheck()
