// A child process writes resources into a hash archive and is killed with
// SIGKILL at random moments; after every kill the archive must open and give
// back exactly the bytes that were written for every resource it lists.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "Common/MemoryBuffer.h"
#include "SelfCheckingPayload.h"
#include "Storage/DataStream.h"
#include "Storage/HashArchive.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

// Starts the writer and returns once it has its archive open.
pid_t StartWriter(const std::string& archive, unsigned seed) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    const std::string seedText = std::to_string(seed);
    execl(NIVRA_CRASH_WRITER, NIVRA_CRASH_WRITER, archive.c_str(), seedText.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char ready[6] = {};
  (void)!read(pipeFds[0], ready, 6);
  close(pipeFds[0]);
  return pid;
}

struct Check {
  ResourceManager* manager = nullptr;
  IDataArchive* archive = nullptr;
  int listed = 0;
  std::vector<std::string> wrong;
};

void CheckOne(Text name, void* context, void*) {
  Check& check = *static_cast<Check*>(context);
  ++check.listed;
  IDataStream* stream = check.archive->OpenStream(name);
  if (stream == nullptr) {
    check.wrong.push_back(N(name) + " (no stream)");
    return;
  }
  MemoryBuffer buffer;
  const bool read = stream->ReadAll(buffer, 0);
  const std::string bytes(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()));
  if (!read || !IsPayloadOf(bytes, N(name))) check.wrong.push_back(N(name) + " (wrong bytes)");
  else if (stream->GetInfo() != DigestStart(bytes.data(), bytes.size())) check.wrong.push_back(N(name) + " (info)");
  check.manager->ReleaseStream(stream);
}

TEST(CrashConsistencyTest, KilledWritersNeverLeaveWrongBytes) {
  TempDir dir;
  const std::string archivePath = dir.Sys("crash.fod");
  std::mt19937 random(12345);
  int totalListed = 0;
  for (int kill = 0; kill < 40; ++kill) {
    pid_t pid = StartWriter(archivePath, random());
    ASSERT_GT(pid, 0);
    usleep(useconds_t(2000 + random() % 40000));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at round " << kill;

    ResourceManager manager;
    LogCapture quiet;
    auto* archive = static_cast<HashArchive*>(manager.OpenHashArchive(u"", U(archivePath), 1, 0, 0));
    ASSERT_NE(archive, nullptr) << "round " << kill;
    EXPECT_TRUE(archive->IsVerifyingNames()) << "killed while open: names are verified";
    Check check;
    check.manager = &manager;
    check.archive = archive;
    archive->Enumerate(CheckOne, &check, nullptr);
    EXPECT_TRUE(check.wrong.empty()) << "round " << kill << ": " << check.wrong.size() << " bad, first "
                                     << check.wrong[0];
    totalListed += check.listed;
  }
  EXPECT_GT(totalListed, 40) << "the writers got resources written";
}

}  // namespace
