tlOrder = list("start")
include("files/included.il")
tlOrder = cons("after" tlOrder)
