#pragma once
// The argument list of an invoke message (1086, lParam): the script host's
// value array and the result slot a handler may fill. A module builds one
// through the host interface (NivraGameHost.h: argsNew, argsAdd..., argsFree);
// the main window's handler reads the values and writes the result.
#include "Common/Array.h"
#include "Common/Variable.h"

namespace Nivra {

struct InvokeArguments {
  Array<Variable> values;  // texts kind 15, numbers kind 13, booleans kind 2
  Variable result;         // untyped until a handler stores a value
};

}  // namespace Nivra
