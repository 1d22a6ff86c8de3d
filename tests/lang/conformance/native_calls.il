pprintresult = nil
_catch('foo lambda(() _throw('foo 42)) lambda((tag v) list('caught tag v)))
_catch('foo lambda(() 7) lambda((tag v) nil))
_catch('foo lambda(() error("inside the body")) lambda((tag v) nil))
errset(_catch('foo lambda(() error("trapped inside")) lambda((tag v) nil)))
cleaned = nil
_unwindProtect(lambda(() 3) lambda(() cleaned = t))
cleaned
cleaned = nil
_catch('foo lambda(() _unwindProtect(lambda(() _throw('foo 9)) lambda(() cleaned = 'thrown))) lambda((tag v) v))
cleaned
cleaned = nil
_unwindProtect(lambda(() error("body fails")) lambda(() cleaned = 'after_error))
cleaned
squares = makeTable('squares nil)
addConstructor(squares lambda((tab k) k * k))
squares[4]
addConstructor(squares lambda((tab k) error("no square for" k)))
squares[5]
errset(squares[6])
procedure(sq(x) x * x)
pp(sq)
getd('sq)
procedure(errorHandler(@rest args) println(list('handled car(args))) nil)
error("seen by the handler")
putd('errorHandler nil)
error("back to the plain report")
