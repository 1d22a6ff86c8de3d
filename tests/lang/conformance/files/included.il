tlOrder = cons("included" tlOrder)
