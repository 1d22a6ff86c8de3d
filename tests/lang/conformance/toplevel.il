pprintresult = nil
list(1 2)
"a string"
x = 5
x
undefinedThing
getPrompts
list 1 2
1 2 3

getWarn
