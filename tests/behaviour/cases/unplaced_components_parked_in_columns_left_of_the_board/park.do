write placement parked.plc
quit
