#include "Common/Assert.h"

#include "Common/Log.h"
#include "Common/StringFormatter.h"

namespace Nivra {

Text BuildDate() {
  // __DATE__ reads "Oct 30 2014" (a one-digit day is padded with a space).
  static const char16_t kDate[] = NIVRA_WIDEN(__DATE__);
  return kDate;
}

namespace {

// The build names sources from the tree's root ("Source/Common/Memory.cpp").
// A compiler cache that shares objects between checkouts hands the compiler
// paths relative to the build folder instead ("../Source/..."): the leading
// "./" and "../" pieces say nothing about the source and are dropped.
Text SourceName(Text file) {
  if (!file) return u"";
  for (;;) {
    if (file[0] == u'.' && file[1] == u'/') {
      file += 2;
    } else if (file[0] == u'.' && file[1] == u'.' && file[2] == u'/') {
      file += 3;
    } else {
      return file;
    }
  }
}

}  // namespace

void Assert(Text expression, Text file, int line) {
  file = SourceName(file);
  String text = Format(u"Build Date : %ls\r\nAssertion Failed : %ls\r\n%ls:%d", BuildDate(), expression, file, line);
  ReportError(u"%ls", text.Buffer());
}

}  // namespace Nivra
