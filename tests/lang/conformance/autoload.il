; A property naming a file: the first call loads it and goes on.
putprop('alDefined "files/autoload_defines.il" 'autoload)
alDefined(4)
alDefined(5)
; Announced while _gcprint is set.
putprop('alSomethingElse "files/autoload_defines_other.il" 'autoload)
_gcprint = t
alSomethingElse()
_gcprint = nil
; A file that does not define the function.
putprop('alMissing "files/autoload_defines_other.il" 'autoload)
alMissing(1)
; An expression giving a file name.
putprop('alViaExpr '(strcat "files/" "autoload_defines.il") 'autoload)
procedure(alDropDefined() putd('alDefined nil))
alDropDefined()
putprop('alDefined '(strcat "files/" "autoload_defines.il") 'autoload)
alDefined(6)
; An expression that defines the function itself and gives t.
putprop('alByItself '(progn (putd 'alByItself (lambda (x) (list 'made x))) t) 'autoload)
alByItself(1)
; One that gives t without defining it: the report names no file.
putprop('alNothing '(progn t) 'autoload)
alNothing()
; Bad properties.
putprop('alBadValue '(plus 1 2) 'autoload)
alBadValue()
putprop('alFailing '(car 5) 'autoload)
alFailing()
; Through funcall and apply.
putd('alDefined nil)
funcall('alDefined 7)
putd('alDefined nil)
apply('alDefined '(8))
; A file that calls its own function before it defines it.
putprop('alEarly "files/autoload_calls_itself.il" 'autoload)
alEarly(1)
alEarly(2)
; No property, no context: autoloadHandler, when it has a function.
alUnknown(1)
procedure(autoloadHandler(s) when(s == 'alHandled putd('alHandled (lambda () 'handled))))
alHandled()
alStillUnknown()
; A command written without parentheses tries autoload for its head.
putd('alDefined nil)
alDefined 9
