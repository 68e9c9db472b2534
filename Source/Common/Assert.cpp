#include "Common/Assert.h"

#include "Common/Log.h"
#include "Common/StringFormatter.h"

namespace Nivra {

Text BuildDate() {
  // __DATE__ reads "Oct 30 2014" (a one-digit day is padded with a space).
  static const char16_t kDate[] = NIVRA_WIDEN(__DATE__);
  return kDate;
}

void Assert(Text expression, Text file, int line) {
  String text = Format(u"Build Date : %ls\r\nAssertion Failed : %ls\r\n%ls:%d", BuildDate(), expression, file, line);
  ReportError(u"%ls", text.Buffer());
}

}  // namespace Nivra
