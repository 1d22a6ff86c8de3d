breakHandler(5)
breakHandler(nil)
1 + 1
resume(3)
breakHandler(nil)
resume()
sstatus(debugMode t)
procedure(errorHandler(@rest args) apply('debugger args))
car(5)
1 + 1
car(6)
debugQuit()
2 + 2
debugQuit()
debugger()
resume(7)
sstatus(debugMode nil)
