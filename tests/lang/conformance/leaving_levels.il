resume(1)
toplevel()
3 + 4
undefinedThing
resume(42)
x = toplevel()
resume()
x
toplevel()
toplevel()
reset()
list(1 2)
debugQuit()
debugQuit('all)
sstatus(debugMode t)
procedure(errorHandler(@rest args) printf("handler\n") toplevel())
car(5)
1 + 1
debugQuit()
y = toplevel()
debugQuit()
y
sstatus(debugMode nil)
