# Device statements that can share one scan of their recognition layer
# become one; the others each form their own devices.
drevo_cmd load("merged.rul")
drevo_cmd load("apart.rul")
quit
