#pragma once
// The engine assertion: a failed check is reported on the error channel with
// the build date, the check's source text, file and line, and then execution
// continues. Every caller must stay sound after a failed check.
#include "Common/Types.h"

namespace Nivra {

// Reports "Build Date : ...\r\nAssertion Failed : <expression>\r\n<file>:<line>".
void Assert(Text expression, Text file, int line);

// The build date in the form "Oct 30 2014".
Text BuildDate();

}  // namespace Nivra

#define NIVRA_WIDEN2(x) u##x
#define NIVRA_WIDEN(x) NIVRA_WIDEN2(x)

// NIVRA_CHECK(cond, "text"): reports "text" when cond is false; evaluates to cond.
#define NIVRA_CHECK(cond, text)                                                  \
  ((cond) ? true                                                                 \
          : (::Nivra::Assert(NIVRA_WIDEN(text), NIVRA_WIDEN(__FILE__), __LINE__), \
             false))

// NIVRA_ASSERT(cond): reports the condition's own source text.
#define NIVRA_ASSERT(cond) NIVRA_CHECK(cond, #cond)
