pprintresult = nil
setPrompts("%d: " "<%d:%d> ")
getPrompts()
list(1)
setPrompts("bad %s" "x")
setPrompts("> " "<%d> ")
alias(ll list)
ll 1 2
alias(ll list)
alias(list list)
alias(car list)
unalias(ll nothing)
ll 1 2
