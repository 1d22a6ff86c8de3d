(wiring
 (resolution mil 10)
 (wire (path TOP 100  2000 7000 3000 8000 3000 8500 8000 8500)
    (net VCC ))
)
