// The manifest's text form: lines of "|"-separated fields.
//   name|$                      the manifest's name
//   v1.2|#  (or |*)             the version
//   directory|[]                the directory of the entries that follow ("*" = root)
//   file|digest|size|group      an entry without offset
//   file|digest|#offset|size|group
#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Common/TextReader.h"
#include "Platform/Clock.h"
#include "Platform/File.h"
#include "Storage/ResourceManifest.h"

namespace Nivra {

namespace {

bool StartsWithMagic(const MemoryBuffer& buffer) {
  if (buffer.Size() < 4) return false;
  const uint8_t* p = buffer.Data();
  return (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)) ==
         kPackedManifestMagic;
}

// The fields of one line.
void ReadFields(TextReader& reader, Array<String>& fields) {
  String line;
  reader.SetStopAtLineEnd(1);
  reader.ReadLine(line);
  Split(line, fields, u"|", u"");
}

}  // namespace

int ResourceManifest::LoadText(TextReader& reader) {
  if (StartsWithMagic(reader.Buffer())) return LoadBinary(reader.Buffer());
  const int64_t start = GetPerformanceCounter();
  Clear();
  reader.SetSeparators(u"|");
  String directory;
  int32_t entries = 0;
  while (!reader.AtEnd()) {
    Array<String> fields;
    ReadFields(reader, fields);
    if (fields.Length() == 0) break;
    String first = fields[0];
    first.Lowercase();
    if (first == u"*") first = u"";
    Text kind = fields.Length() > 1 ? fields[1].Buffer() : u"";
    if (TextEquals(kind, u"$")) {
      mName = first;
    } else if (TextEquals(kind, u"#") || TextEquals(kind, u"*")) {
      SetVersion(first);
    } else if (TextEquals(kind, u"[]")) {
      directory = first;
    } else if (fields.Length() >= 2) {
      int32_t index = 2;
      int32_t offset = -1;
      if (fields.Length() > index && fields[index].StartsWithChar(u'#')) {
        offset = ParseDecimal32(fields[index].Buffer() + 1);
        ++index;
      }
      int32_t size = fields.Length() > index ? ParseDecimal32(fields[index]) : -1;
      ++index;
      Text group = fields.Length() > index ? fields[index].Buffer() : u"";
      char16_t name[1024];
      CombineName(name, directory, first);
      SetEntry(name, size, offset, ParseDigest(kind), group);
      ++entries;
    }
  }
  PrintMessage(u"[RM] Load manifest(txt) costs %3.2f ms", GetElapsedMilliseconds(start, GetPerformanceCounter()));
  return entries > 0;
}

int ResourceManifest::SaveText(Text path) {
  TextFile file(kTextEncodingAnsi);
  if (!file.Create(path)) return 0;
  if (!mName.IsEmpty() && !file.WriteText(Format(u"%ls|$\r\n", mName.Buffer()))) return 0;
  if (!mVersion.IsEmpty() && !file.WriteText(Format(u"v%ls|#\r\n", mVersion.Buffer()))) return 0;
  String previous;
  for (auto& item : mEntries) {
    const Entry& entry = item.value;
    String directory = GetDirectory(entry.name);
    if (directory != previous) {
      if (!file.WriteText(Format(u"%ls|[]\r\n", directory.IsEmpty() ? u"*" : directory.Buffer()))) return 0;
      previous = directory;
    }
    String fileName = GetFileName(entry.name);
    String digest = FormatDigest(entry.digest);
    String line = entry.offset < 0
                      ? Format(u"%ls|%ls|%d|%ls\r\n", fileName.Buffer(), digest.Buffer(), entry.size, entry.group.Buffer())
                      : Format(u"%ls|%ls|#%d|%d|%ls\r\n", fileName.Buffer(), digest.Buffer(), entry.offset, entry.size,
                               entry.group.Buffer());
    if (!file.WriteText(line)) return 0;
  }
  return 1;
}

}  // namespace Nivra
