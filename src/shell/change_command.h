// The command "change": the escape distance of surface-mount pins (design
// wide or per layer) and the minimum shield length.
#pragma once

int cmd_change();
