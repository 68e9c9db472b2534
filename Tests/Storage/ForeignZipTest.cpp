// ZIP files made by other tools (Python's zipfile and Info-ZIP zip), built in
// the test: each must load with exactly the entries and bytes its maker wrote,
// or fail with an error line; never with missing, empty or invented entries.
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <ostream>

#include "ArchiveContents.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

// Name to bytes; a failed load is the one name "<failed>" with its "[RM] Zip" lines.
using Contents = std::map<std::string, std::string>;

// The files the tools pack, as the archive must give them back.
const std::string kText = "text line\n";
std::string Text400() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += kText;
  return text;
}

// Builds every ZIP file of the test in dir: a folder "src" packed by zip, and
// Python's files written to seekable and non-seekable outputs.
void MakeZipFiles(const TempDir& dir) {
  WriteFile(dir.Sys("src/d/a.txt"), Text400());
  WriteFile(dir.Sys("src/d/empty.txt"), "");
  WriteFile(dir.Sys("src/d/sub/\xC3\xBCn\xC3\xAF.txt"), "h\xC3\xA9llo");
  const std::string script = R"PY(
import io, sys, zipfile
out = sys.argv[1]
text = b'text line\n' * 40
inner = open(out + '/zip-plain.zip', 'rb').read()
class Pipe(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, b): self.data += b; return len(b)
with zipfile.ZipFile(out + '/py-deflated.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.txt', text)
    z.writestr('empty.txt', b'')
with zipfile.ZipFile(out + '/py-stored.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.txt', text)
    z.writestr('folder/', b'')
    z.writestr('d\u00efr/\u00f1ame.txt', 'h\u00e9llo'.encode())
pipe = Pipe()
with zipfile.ZipFile(pipe, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('inner.zip', inner, compress_type=zipfile.ZIP_STORED)
    z.writestr('empty.bin', b'')
    z.writestr('a.txt', text)
open(out + '/py-streamed.zip', 'wb').write(pipe.data)
)PY";
  WriteFile(dir.Sys("make.py"), script);
  const std::string q = "'" + dir.Path() + "'";
  const std::string command = "cd " + q + "/src && zip -q -r ../zip-plain.zip d && zip -q -r -fd ../zip-descriptors.zip d" +
                              " && cat ../zip-plain.zip | zip -q - - | cat > ../zip-streamed.zip" +
                              " && cat ../zip-plain.zip | zip -q ../zip-stdin.zip -" +
                              " && python3 ../make.py " + q;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

Contents Load(ResourceManager& manager, const std::string& file, LogCapture& log) {
  IDataArchive* archive = manager.OpenZipArchiveFile(u"", u"", U(file));
  Contents contents;
  if (archive == nullptr) {
    for (const std::string& line : log.Lines())
      if (line.rfind("[RM] Zip", 0) == 0) contents["<failed>"] += line;
    return contents;
  }
  contents = ArchiveContents(manager, archive);
  manager.CloseArchive(archive);
  return contents;
}

// Failures print sizes and CRC-32 instead of whole files.
std::string Summary(const Contents& contents) {
  std::string text;
  for (const auto& [name, bytes] : contents) {
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
    text += "  " + name + (name == "<failed>" ? " " + bytes : " " + std::to_string(bytes.size()) + " bytes crc " +
                                                                   std::to_string(crc)) + "\n";
  }
  return text;
}

TEST(ForeignZipTest, FilesOfOtherToolsReadBackExactly) {
  TempDir dir;
  MakeZipFiles(dir);
  const std::string inner = ReadFile(dir.Sys("zip-plain.zip"));
  const Contents folder = {
      {"d\\a.txt", Text400()}, {"d\\empty.txt", ""}, {"d\\sub\\\xC3\xBCn\xC3\xAF.txt", "h\xC3\xA9llo"}};
  const struct {
    const char* file;
    Contents expected;
  } cases[] = {
      {"zip-plain.zip", folder},                                    // folders, an empty file, UTF-8 names
      {"zip-descriptors.zip", folder},                              // sizes only in data descriptors
      {"zip-streamed.zip", {{"-", inner}}},                         // from a pipe: ZIP64 local header, descriptor
      {"zip-stdin.zip", {{"-", inner}}},  // stdin into a file: a ZIP64 end record though nothing needs it
      {"py-deflated.zip", {{"a.txt", Text400()}, {"empty.txt", ""}}},  // an empty deflated member
      {"py-stored.zip", {{"a.txt", Text400()}, {"d\xC3\xAFr\\\xC3\xB1" "ame.txt", "h\xC3\xA9llo"}}},
      {"py-streamed.zip", {{"inner.zip", inner}, {"empty.bin", ""}, {"a.txt", Text400()}}},  // a ZIP stored inside
  };
  for (const auto& test : cases) {
    ResourceManager manager;
    LogCapture log;
    const Contents loaded = Load(manager, dir.Sys(test.file), log);
    EXPECT_TRUE(loaded == test.expected) << test.file << " gave\n" << Summary(loaded) << "instead of\n"
                                         << Summary(test.expected);
  }
}

// A streamed entry without a central directory after it (the file was cut
// before its end) has no known size: the load fails instead of reading the
// zeros of its local header as an empty entry.
TEST(ForeignZipTest, StreamedEntryWithoutDirectoryIsRefused) {
  TempDir dir;
  MakeZipFiles(dir);
  std::string streamed = ReadFile(dir.Sys("py-streamed.zip"));
  const size_t directory = streamed.rfind(std::string("PK\x01\x02", 4));
  ASSERT_NE(directory, std::string::npos);
  WriteFile(dir.Sys("cut.zip"), streamed.substr(0, directory));
  ResourceManager manager;
  LogCapture log;
  EXPECT_EQ(Load(manager, dir.Sys("cut.zip"), log),
            (Contents{{"<failed>", "[RM] Zip entry refused (sizes only in its data descriptor) : inner.zip"}}));
  // A directory entry pointing elsewhere than its local header fails too.
  std::string moved = ReadFile(dir.Sys("py-stored.zip"));
  const size_t central = moved.find(std::string("PK\x01\x02", 4));
  moved[central + 42] = 1;
  WriteFile(dir.Sys("moved.zip"), moved);
  LogCapture log2;
  EXPECT_EQ(Load(manager, dir.Sys("moved.zip"), log2),
            (Contents{{"<failed>", "[RM] Zip file damaged (no local header where the directory says)"}}));
}

}  // namespace
