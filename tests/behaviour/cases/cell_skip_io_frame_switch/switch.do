skip_io_frame on
evaluate (@plc_skip_io_frame)
skip_io sideways
evaluate (@plc_skip_io_frame)
skip_io_frame off
evaluate (@plc_skip_io_frame)
