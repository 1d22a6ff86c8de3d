// What the language's tests share.
#pragma once

#include <string>

#include "lang/core/il.h"

namespace lang_test {

// The message of the error the last error trap caught, with " - " and its
// value printed when it carries one.
inline std::string last_error() {
  ilValue e = ilGetProp(ilIntern("errset"), ilIntern("errset"));
  ilValue m = ilCar(ilCdr(ilCdr(ilCdr(ilCdr(e)))));
  std::string text = ilGetString(ilCar(m));
  if (ilCdr(m)) text += " - " + ilPrintToString(ilCar(ilCdr(m)));
  return text;
}

}  // namespace lang_test
