#include "Storage/ExtractionPaths.h"

#include "Common/StringEncoding.h"

namespace Nivra {

int IsClimbingName(Text name) {
  if (name == nullptr || name[0] == 0) return 0;
  if (name[0] == u'\\' || name[0] == u'/') return 1;
  if (((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'A' && name[0] <= u'Z')) && name[1] == u':') return 1;
  for (int32_t start = 0;;) {
    int32_t end = start;
    while (name[end] && name[end] != u'\\' && name[end] != u'/') ++end;
    if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.') return 1;
    if (name[end] == 0) return 0;
    start = end + 1;
  }
}

String ExtractionPath(Text directory, Text name) {
  if (IsClimbingName(name) || name == nullptr || name[0] == 0) return String();
  String path(directory);
  if (path.IsEmpty() || *path.CharAt(path.Length() - 1) != u'/') path.AppendChar(u'/');
  String relative(name);
  relative.ReplaceChar(u'\\', u'/');
  path += relative;
  return path;
}


}  // namespace Nivra
