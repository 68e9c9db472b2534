// A hash archive interrupted at every write of a sequence of writes, rewrites
// and deletes: the write fault (Platform/File.h) stops the process's writes at
// the N-th one, for every N, with the failing write changing nothing or only
// its first half. A fresh open must then find every resource as it was before
// the interrupted operation, or (for the resource that operation touched) as
// it was after it: a rewrite never leaves its name gone, and nothing reads
// back with wrong bytes or info, or as an old deleted resource.
#include <filesystem>
#include <map>

#include "ArchiveContents.h"
#include "Platform/File.h"
#include "SelfCheckingPayload.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

using State = std::map<std::string, std::string>;

struct Operation {
  std::string name;
  std::string data;  // empty: delete
};

// A fixed mix: new resources, rewrites of other sizes (so chunks are freed,
// merged, split, reused and cut off the end) and deletes; a few large enough
// to be written in several pieces under a password.
std::vector<Operation> MakeOperations() {
  std::vector<Operation> operations;
  uint32_t state = 2463534242u;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (uint32_t generation = 1; generation <= 70; ++generation) {
    const std::string name = "res\\r" + std::to_string(next() % 10);
    if (next() % 5 == 0) {
      operations.push_back({name, ""});
      continue;
    }
    const size_t length = generation % 23 == 0 ? 70000 + next() % 1000 : 1 + next() % 3000;
    operations.push_back({name, MakePayload(name, generation, length)});
  }
  return operations;
}

void Apply(IDataArchive* archive, const Operation& operation) {
  if (operation.data.empty()) {
    archive->DeleteResource(U(operation.name));
  } else {
    archive->WriteResource(U(operation.name), operation.data.data(), int32_t(operation.data.size()),
                           DigestStart(operation.data.data(), operation.data.size()));
  }
}

void ApplyTo(State& state, const Operation& operation) {
  if (operation.data.empty()) state.erase(operation.name);
  else state[operation.name] = operation.data;
}

// Everything a fresh (writable) open lists, with its bytes.
State Found(const std::string& path, const std::string& password, std::string* problem) {
  LogCapture quiet;
  ResourceManager manager;
  manager.SetPassword(U(password));
  IDataArchive* archive = manager.OpenHashArchive(u"", U(path), 1, 0, 0);
  State found;
  if (archive == nullptr) {
    *problem = "the archive does not open";
    return found;
  }
  found = ArchiveContents(manager, archive);
  for (const auto& [name, bytes] : found) {
    Digest info;
    if (!archive->GetInfo(U(name), nullptr, &info) || info != DigestStart(bytes.data(), bytes.size()))
      *problem = name + ": info differs";
  }
  // The archive stays usable: one more write after the interruption.
  const std::string extra = MakePayload("extra", 1, 5000);
  if (!archive->WriteResource(u"extra", extra.data(), int32_t(extra.size()), Digest{}))
    *problem = "no write after reopening";
  IDataStream* stream = archive->OpenStream(u"extra");
  MemoryBuffer buffer;
  if (stream == nullptr || !stream->ReadAll(buffer, 0) ||
      std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size())) != extra)
    *problem = "the write after reopening reads back wrong";
  manager.ReleaseStream(stream);
  // Deleting what was found uncovers nothing: no second item of a name (a
  // rewrite interrupted before its old record was released) stays behind.
  for (const auto& [name, bytes] : found) archive->DeleteResource(U(name));
  manager.CloseArchive(archive);
  archive = manager.OpenHashArchive(u"", U(path), 0, 0, 0);
  if (archive == nullptr || ArchiveContents(manager, archive).size() != 1)
    *problem = "deleted resources come back after reopening";
  return found;
}

// Runs every operation on a fresh copy of base with the write fault set at
// failAt (0: only counting); firstWrite, when given, gets the number of the
// first write of every operation and of the close. Returns the writes counted.
int64_t RunOperations(const std::string& base, const std::string& work, const std::string& password,
                      const std::vector<Operation>& operations, int64_t failAt, bool tear,
                      std::vector<int64_t>* firstWrite) {
  std::filesystem::copy_file(base, work, std::filesystem::copy_options::overwrite_existing);
  LogCapture quiet;
  ResourceManager manager;
  manager.SetPassword(U(password));
  IDataArchive* archive = manager.OpenHashArchive(u"", U(work), 1, 0, 0);
  if (archive == nullptr) return 0;
  SetWriteFault(failAt, tear);
  for (const Operation& operation : operations) {
    if (firstWrite) firstWrite->push_back(GetWriteCount() + 1);
    Apply(archive, operation);
  }
  if (firstWrite) firstWrite->push_back(GetWriteCount() + 1);
  manager.CloseArchive(archive);
  const int64_t total = GetWriteCount();
  ClearWriteFault();
  return total;
}

std::string Describe(const State& state) {
  std::string text;
  for (const auto& [name, bytes] : state) text += " " + name + "=" + bytes.substr(0, bytes.find(':', name.size() + 1));
  return text;
}

TEST(CrashConsistencyTest, InterruptedAtEveryWriteNeverLeavesWrongBytes) {
  TempDir dir;
  const std::vector<Operation> operations = MakeOperations();
  const std::string base = dir.Sys("base.fod"), work = dir.Sys("work.fod");
  for (const char* password : {"", "secret"}) {
    // The starting archive, closed cleanly, with a few resources in it.
    State before;
    {
      LogCapture quiet;
      ResourceManager manager;
      manager.SetPassword(U(password));
      std::filesystem::remove(base);
      IDataArchive* archive = manager.CreateHashArchive(u"", U(base), 64);
      ASSERT_NE(archive, nullptr);
      for (int i = 0; i < 10; i += 2) {
        const Operation operation{"res\\r" + std::to_string(i), MakePayload("res\\r" + std::to_string(i), 0, 500)};
        Apply(archive, operation);
        ApplyTo(before, operation);
      }
    }
    // One counted run: the number of the first write of every operation.
    std::vector<int64_t> firstWrite;
    const int64_t total = RunOperations(base, work, password, operations, 0, false, &firstWrite);
    ASSERT_GT(total, int64_t(operations.size()));
    int checked = 0;
    for (bool tear : {false, true}) {
      for (int64_t failAt = 1; failAt <= total; ++failAt) {
        // Operations whose writes all came before the failing one are done;
        // the next one (unless only the close was left) is under way.
        size_t done = 0;
        while (done < operations.size() && firstWrite[done + 1] <= failAt) ++done;
        State expected = before;
        for (size_t i = 0; i < done; ++i) ApplyTo(expected, operations[i]);
        RunOperations(base, work, password, operations, failAt, tear, nullptr);
        std::string problem;
        const State found = Found(work, password, &problem);
        // The operation under way may have taken effect.
        const Operation* current = done < operations.size() ? &operations[done] : nullptr;
        State after = expected;
        if (current) ApplyTo(after, *current);
        const bool fine = problem.empty() && (found == expected || found == after);
        EXPECT_TRUE(fine) << "password \"" << password << "\", " << (tear ? "torn" : "failed") << " write " << failAt
                          << " of " << total << (current ? " in: " + current->name : std::string()) << "\n found   "
                          << Describe(found) << "\n expected" << Describe(expected) << "\n or      " << Describe(after)
                          << " " << problem;
        if (!fine) return;
        ++checked;
      }
    }
    EXPECT_EQ(checked, 2 * total);
  }
}

}  // namespace
