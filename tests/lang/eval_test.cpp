// The v-code machine run on hand-assembled code vectors.
#include <gtest/gtest.h>

#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/vcode.h"
