// pack, unpack, digest and md5: thin shells over the compression and digest
// code. Output files are written beside their target under a temporary name
// and renamed into place on success, so a failure never leaves OUT behind.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Common/Compression.h"
#include "Common/Digest.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "NivraTool/ToolCommand.h"
#include "Platform/File.h"
#include "Platform/FileCompression.h"
#include "Platform/FileDigest.h"
#include "Platform/FileFunctions.h"

namespace NivraTool {

namespace {

using namespace Nivra;

String TemporaryBeside(Text target) { return Format(u"%ls.%d.tmp", target, int(getpid())); }

// Fails with the engine's own line when one was logged, else with message.
int FailUnlessLogged(const std::string& message) {
  return StderrLogLines() > 0 ? 1 : Fail(message);
}

int RunPack(const Arguments& arguments) {
  const bool use7z = !arguments.empty() && arguments[0] == "--7z";
  const size_t first = use7z ? 1 : 0;
  if (arguments.size() != first + 2) return UsageError("pack");
  SendLogToStderr(true);
  const std::string& in = arguments[first];
  const std::string& out = arguments[first + 1];
  File input;
  MemoryBuffer buffer;
  if (!input.OpenRead(FromUtf8(in)) || !input.ReadAll(buffer)) return Fail("cannot read " + in);
  input.Close();
  if (!CompressBuffer(buffer, use7z)) return FailUnlessLogged("cannot compress " + in);
  const String target = FromUtf8(out);
  const String temporary = TemporaryBeside(target);
  if (!SaveFile(temporary, buffer.Data(), uint32_t(buffer.Size())) || !MoveFile(temporary, target)) {
    DeleteFile(temporary);
    return Fail("cannot write " + out);
  }
  return 0;
}

int RunUnpack(const Arguments& arguments) {
  if (arguments.size() != 2) return UsageError("unpack");
  SendLogToStderr(true);
  File input;
  if (!input.OpenRead(FromUtf8(arguments[0]))) return Fail("cannot read " + arguments[0]);
  const String target = FromUtf8(arguments[1]);
  const String temporary = TemporaryBeside(target);
  File output;
  if (!output.Create(temporary)) {
    DeleteFile(temporary);
    return Fail("cannot write " + arguments[1]);
  }
  const int ok = DecompressFileToFile(input, output);
  output.Close();
  if (!ok) {
    DeleteFile(temporary);
    return FailUnlessLogged("cannot unpack " + arguments[0] + " to " + arguments[1]);
  }
  if (!MoveFile(temporary, target)) {
    DeleteFile(temporary);
    return Fail("cannot write " + arguments[1]);
  }
  return 0;
}

int PrintFileDigest(const Arguments& arguments, const char* command, FileDigestKind kind) {
  if (arguments.size() != 1) return UsageError(command);
  Digest digest;
  if (!ComputeFileDigest(FromUtf8(arguments[0]), kind, &digest)) return Fail("cannot read " + arguments[0]);
  const String text = kind == FileDigestKind::kEngine ? FormatDigest(digest) : FormatDigestBytes(digest);
  std::printf("%s\n", ToUtf8(text).c_str());
  return 0;
}

int RunDigest(const Arguments& arguments) { return PrintFileDigest(arguments, "digest", FileDigestKind::kEngine); }
int RunMd5(const Arguments& arguments) { return PrintFileDigest(arguments, "md5", FileDigestKind::kPlainMd5); }

ToolCommandRegistrar sPack({"pack",
                            "  pack [--7z] IN OUT   compress IN into OUT with the engine header (Zip, or 7z);\n"
                            "                       an already compressed IN is copied unchanged",
                            RunPack});
ToolCommandRegistrar sUnpack({"unpack",
                              "  unpack IN OUT        decompress IN into OUT in 64 KiB steps; a file without\n"
                              "                       the header is copied unchanged",
                              RunUnpack});
ToolCommandRegistrar sDigest({"digest", "  digest FILE          print the engine digest of FILE", RunDigest});
ToolCommandRegistrar sMd5({"md5", "  md5 FILE             print the MD5 sum of FILE (as md5sum does)", RunMd5});

}  // namespace

}  // namespace NivraTool
