# Only the ground connection between J1 and R2 lies inside this area: it is
# the one attempt, and the only wiring written.
area_route (area 100 600 700 1200)
write wire area.w
