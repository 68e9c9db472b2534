#pragma once
// Environment variables as engine text (stored as UTF-8 in the process
// environment, inherited by the processes the program starts).
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// The variable's value; empty when unset.
String GetEnvironmentText(Text name);
// Sets the variable; a null or empty value removes it. 0 on an empty or
// invalid name (one containing "=").
int SetEnvironmentText(Text name, Text value);

}  // namespace Nivra
