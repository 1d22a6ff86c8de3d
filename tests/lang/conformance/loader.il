pprintresult = nil
load("files/three_lines.il")
tlA
tlC
loadi("files/second_line_fails.il")
tlThird
load("files/second_line_fails.il")
load("files/includer.il")
tlOrder
includePort(infile("files/included_port.il"))
ipValue
includePort(1)
linereadstring("a b")
linereadstring("")
evalstring("1 2")
evalstring("list(1 2) list(3)")
readstring("a b")
loadstring("tlS = 7")
tlS
echo(maybe)
_ilCommandComplete("(a b" nil)
_ilCommandComplete("(a b)" nil)
lds("files/three_lines.il" "wrongCode")
