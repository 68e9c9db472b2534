#include "Shell/ProgramCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Common/CommandLine.h"
#include "Common/Digest.h"
#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Platform/FileDigest.h"
#include "Platform/FileFunctions.h"
#include "Platform/SystemPath.h"
#include "Shell/ProcessStart.h"
#include "Shell/PublisherSignature.h"
#include "Shell/ShellSettings.h"

namespace Nivra {

namespace {

// The descriptor's path: opening it opens the same file, whatever became of
// its name since.
String DescriptorPath(int fd) { return FromUtf8(("/proc/self/fd/" + std::to_string(fd)).c_str()); }

// Plain MD5 of the whole file behind the descriptor.
bool PlainMd5(int fd, uint8_t out[16]) {
  Digest digest;
  if (!ComputeFileDigest(DescriptorPath(fd).Buffer(), FileDigestKind::kPlainMd5, &digest)) return false;
  const uint32_t words[4] = {digest.w0, digest.w1, digest.w2, digest.w3};
  for (int i = 0; i < 16; ++i) out[i] = uint8_t(words[i / 4] >> (8 * (i % 4)));
  return true;
}

}  // namespace

int OpenRegularFile(Text path) {
  std::string file;
  if (!ToSystemPath(path, file)) return -1;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

ProgramVerdict CheckProgramDescriptor(int fd) {
  ProgramVerdict verdict;
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    verdict.reason = u"not a readable file";
    return verdict;
  }
  const ShellSettings& settings = GetShellSettings();
  // One look at the signature: verified, and named when it verifies.
  FileSignature signature = InspectFileSignature(DescriptorPath(fd).Buffer(), true);
  if (signature.verifies) {
    verdict.genuine = IsPublisherName(settings, signature.signer.Buffer());
    if (!verdict.genuine) verdict.reason = String(u"signed by ") + signature.signer + u", not a publisher";
    return verdict;
  }
  uint8_t digest[16];
  if (!PlainMd5(fd, digest)) {
    verdict.reason = u"not a readable file";
    return verdict;
  }
  verdict.genuine = IsAcceptedDigest(settings, digest);
  if (!verdict.genuine) {
    verdict.reason = u"no valid publisher signature and no accepted digest";
    if (signature.error != kSignatureNoMatch) verdict.reason += FromUtf8(" (" + signature.problem + ")");
  }
  return verdict;
}

ProgramVerdict CheckProgramFile(Text path) {
  int fd = OpenRegularFile(path);
  ProgramVerdict verdict = CheckProgramDescriptor(fd);
  if (fd >= 0) ::close(fd);
  return verdict;
}

bool startCheckedProgram(Text program, Text parameters, Text currentFolder) {
  std::string folder;
  if (currentFolder && *currentFolder) {
    folder = SystemPathOf(currentFolder);
    if (folder.empty()) return false;
  }
  int fd = OpenRegularFile(program);
  ProgramVerdict verdict = CheckProgramDescriptor(fd);
  if (!verdict.genuine) {
    if (fd >= 0) ::close(fd);
    PrintMessage(u"[MC] Program %ls refused: %ls", program, verdict.reason.Buffer());
    DeleteFile(program);
    return false;
  }
  std::vector<std::string> arguments{ToUtf8(program)};
  for (const String& argument : ParseCommandLine(parameters)) arguments.push_back(ToUtf8(argument));
  bool started = SpawnDescriptorDetached(fd, arguments, folder);
  ::close(fd);
  return started;
}

}  // namespace Nivra
