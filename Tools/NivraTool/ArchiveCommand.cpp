// nivra-tool archive: create, add, list, extract, extract-all, delete, info
// and merge of hash archives; list, extract and extract-all also read ZIP
// files (see docs/hash-archive.md).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Common/Compression.h"
#include "Common/Digest.h"
#include "Common/MemoryBuffer.h"
#include "NivraTool/ToolCommand.h"
#include "Platform/File.h"
#include "Platform/FileFunctions.h"
#include "Storage/DataStream.h"
#include "Common/Utf8Text.h"
#include "Storage/ExtractionPaths.h"
#include "Storage/HashArchive.h"
#include "Storage/ResourceManager.h"

namespace NivraTool {

namespace {

using namespace Nivra;

// One resource manager for the command, destroyed (closing its archives) at the end.
class Session {
 public:
  Session() {
    SendLogToStderr(false);  // trace lines dropped; errors ("[RM] Magic error: ...") shown
    mManager = GetResourceManager();
  }
  ~Session() { delete mManager; }
  ResourceManager& Manager() { return *mManager; }

  HashArchive* Open(const std::string& file, int writable) {
    return static_cast<HashArchive*>(mManager->OpenHashArchive(u"", FromUtf8(file), writable, 0, 0));
  }
  // Any archive kind the resource manager mounts from a file, read-only: a
  // ZIP file (it begins with "PK") or a hash archive.
  IDataArchive* OpenForReading(const std::string& file) {
    File probe;
    char magic[2] = {};
    if (probe.OpenRead(FromUtf8(file)) && probe.Read(magic, 2) && magic[0] == 'P' && magic[1] == 'K')
      return mManager->OpenZipArchiveFile(u"", u"", FromUtf8(file));
    return Open(file, 0);
  }

 private:
  ResourceManager* mManager;
};

// Splits off "--max N" / "--password P" options; the rest stay positional.
struct Options {
  Arguments positional;
  std::string password;
  std::string max;
  bool bad = false;
};

Options ParseOptions(const Arguments& args, bool allowPassword, bool allowMax) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--password" && allowPassword) || (args[i] == "--max" && allowMax)) {
      if (i + 1 >= args.size()) {
        options.bad = true;
        break;
      }
      std::string& value = args[i] == "--password" ? options.password : options.max;
      value = args[++i];
    } else {
      options.positional.push_back(args[i]);
    }
  }
  return options;
}

int Create(const Options& o) {
  int32_t count = 1024;
  if (!o.max.empty()) {
    char* end = nullptr;
    long value = std::strtol(o.max.c_str(), &end, 10);
    if (*end != 0) return Fail("--max needs a number, not \"" + o.max + "\"");
    count = value < 0 ? 0 : value > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(value);
  }
  Session session;
  IDataArchive* archive = session.Manager().CreateHashArchive(u"", FromUtf8(o.positional[1]), count);
  if (archive == nullptr) return Fail("cannot create archive " + o.positional[1]);
  return 0;
}

int Add(const Options& o) {
  const std::string& source = o.positional[3];
  File input;
  MemoryBuffer data;
  if (!input.OpenRead(FromUtf8(source)) || !input.ReadAll(data)) return Fail("cannot read " + source);
  Session session;
  session.Manager().SetPassword(FromUtf8(o.password));
  HashArchive* archive = session.Open(o.positional[1], 1);
  if (archive == nullptr) return Fail("cannot open archive " + o.positional[1] + " for writing");
  // The info is the digest of the content: of the decompressed bytes when SRC
  // is compressed data, so that it still holds once a merge decompresses it.
  MemoryBuffer content;
  content.AppendData(data.Data(), data.Size());
  if (IsCompressedData(content.Data(), content.Size()) && !DecompressBuffer(content))
    return Fail("cannot decompress " + source);
  Digest info = DigestStart(content.Data(), size_t(content.Size()));
  if (!archive->WriteResource(FromUtf8(o.positional[2]), data.Data(), data.Size(), info))
    return Fail("cannot write " + o.positional[2] + " into " + o.positional[1] + " (archive full or write failed)");
  return 0;
}

void PrintName(Text name, void*, void*) { std::printf("%s\n", ToUtf8(name).c_str()); }

int List(const Options& o) {
  Session session;
  IDataArchive* archive = session.OpenForReading(o.positional[1]);
  if (archive == nullptr) return Fail("cannot open archive " + o.positional[1]);
  archive->Enumerate(PrintName, nullptr, nullptr);
  return 0;
}

// Whether bytes (as stored, unscrambled) are what the resource's info says:
// the digest of the bytes, or of their decompressed content. A zero info says
// nothing. Scrambled bytes read without their password, or with another one,
// do not match; ZIP entries carry a CRC-32 instead, checked when loaded.
bool MatchesInfo(IDataArchive& archive, const MemoryBuffer& bytes, const Digest& info) {
  if (archive.GetType() != kHashArchive || info.IsZero()) return true;
  if (DigestStart(bytes.Data(), size_t(bytes.Size())) == info) return true;
  if (!IsCompressedData(bytes.Data(), bytes.Size())) return false;
  MemoryBuffer content;
  content.AppendData(bytes.Data(), bytes.Size());
  return DecompressBuffer(content) && DigestStart(content.Data(), size_t(content.Size())) == info;
}

// Reads one resource as stored (unscrambled under the password), decompressed
// when asked; false with the reason when it cannot be read or is not what its
// info says.
bool ReadResource(Session& session, IDataArchive& archive, Text name, MemoryBuffer& bytes, int decompress,
                  std::string* reason) {
  IDataStream* stream = archive.OpenStream(name);
  if (stream == nullptr) {
    *reason = "cannot read resource " + ToUtf8(name);
    return false;
  }
  bool ok = stream->ReadAll(bytes, 0) && MatchesInfo(archive, bytes, stream->GetInfo());
  if (!ok) *reason = "resource " + ToUtf8(name) + " does not match its stored digest (wrong or missing --password?)";
  if (ok && decompress && IsCompressedData(bytes.Data(), bytes.Size()) && !DecompressBuffer(bytes)) {
    *reason = "cannot decompress resource " + ToUtf8(name);
    ok = false;
  }
  session.Manager().ReleaseStream(stream);
  return ok;
}

int Extract(const Options& o) {
  Session session;
  session.Manager().SetPassword(FromUtf8(o.password));
  IDataArchive* archive = session.OpenForReading(o.positional[1]);
  if (archive == nullptr) return Fail("cannot open archive " + o.positional[1]);
  const String name = FromUtf8(o.positional[2]);
  if (!archive->HasResource(name)) return Fail("no resource " + o.positional[2] + " in " + o.positional[1]);
  MemoryBuffer bytes;
  std::string reason;
  if (!ReadResource(session, *archive, name, bytes, 0, &reason)) return Fail(reason);
  if (!SaveFile(FromUtf8(o.positional[3]), bytes.Data(), uint32_t(bytes.Size())))
    return Fail("cannot write " + o.positional[3]);
  return 0;
}

struct ExtractAllState {
  Session* session;
  IDataArchive* archive;
  String directory;
  int failures = 0;
};

void ExtractOne(Text name, void* context, void*) {
  ExtractAllState& state = *static_cast<ExtractAllState*>(context);
  const std::string shown = ToUtf8(name);
  String target = ExtractionPath(state.directory, name);
  if (target.IsEmpty()) {
    Fail("refusing to extract \"" + shown + "\": the name leads outside the target folder");
    ++state.failures;
    return;
  }
  MemoryBuffer bytes;
  std::string reason;
  if (!ReadResource(*state.session, *state.archive, name, bytes, 0, &reason)) {
    Fail(reason);
    ++state.failures;
  } else if (!SaveFile(target, bytes.Data(), uint32_t(bytes.Size()))) {
    Fail("cannot write " + ToUtf8(target));
    ++state.failures;
  }
}

int ExtractAll(const Options& o) {
  Session session;
  session.Manager().SetPassword(FromUtf8(o.password));
  IDataArchive* archive = session.OpenForReading(o.positional[1]);
  if (archive == nullptr) return Fail("cannot open archive " + o.positional[1]);
  ExtractAllState state{&session, archive, FromUtf8(o.positional[2])};
  archive->Enumerate(ExtractOne, &state, nullptr);
  return state.failures == 0 ? 0 : 1;
}

int Delete(const Options& o) {
  Session session;
  HashArchive* archive = session.Open(o.positional[1], 1);
  if (archive == nullptr) return Fail("cannot open archive " + o.positional[1] + " for writing");
  if (!archive->DeleteResource(FromUtf8(o.positional[2])))
    return Fail("no resource " + o.positional[2] + " in " + o.positional[1]);
  return 0;
}

struct InfoState {
  Session* session;
  HashArchive* archive;
  int32_t unreadable = 0;
};

// Counts the listed resources whose stream cannot be opened (a chunk header
// that disagrees with its record).
void CountUnreadable(Text name, void* context, void*) {
  InfoState& state = *static_cast<InfoState*>(context);
  IDataStream* stream = state.archive->OpenStream(name);
  if (stream == nullptr) ++state.unreadable;
  else state.session->Manager().ReleaseStream(stream);
}

int Info(const Options& o) {
  Session session;
  HashArchive* archive = session.Open(o.positional[1], 0);
  if (archive == nullptr) return Fail("cannot open archive " + o.positional[1]);
  std::printf("version: %d\n", archive->GetVersion());
  std::printf("slots: %d\n", archive->GetSlotCount());
  std::printf("items: %d\n", archive->GetItemCount());
  std::printf("free chunks: %d\n", archive->GetFreeChunkCount());
  std::printf("file size: %lld\n", static_cast<long long>(archive->GetFileLength()));
  std::printf("closed cleanly: %s\n", archive->WasClosedCleanly() ? "yes" : "no");
  // A cut or overwritten file: records pointing past its end or disagreeing
  // with their chunks.
  InfoState state{&session, archive};
  archive->Enumerate(CountUnreadable, &state, nullptr);
  const int32_t damaged = archive->GetDamagedItemCount() + state.unreadable;
  std::printf("damaged items: %d\n", damaged);
  if (damaged > 0)
    return Fail("archive " + o.positional[1] + " is damaged: " + std::to_string(damaged) +
                " item(s) cannot be read (cut or overwritten)");
  return 0;
}

// The merge of a preload pack: every resource of the pack, decompressed, with
// its info, written into the installed archive. A resource that cannot be
// read, or does not match its info (scrambled, read without its password),
// is a failure, never skipped.
struct MergeState {
  Session* session;
  IDataArchive* pack;
  IDataArchive* installed;
  int failures = 0;
};

void MergeOne(Text name, void* context, void*) {
  MergeState& state = *static_cast<MergeState*>(context);
  MemoryBuffer bytes;
  std::string reason;
  Digest info;
  if (!ReadResource(*state.session, *state.pack, name, bytes, 1, &reason) ||
      !state.pack->GetInfo(name, nullptr, &info)) {
    Fail("cannot merge: " + (reason.empty() ? "no info for " + ToUtf8(name) : reason));
    ++state.failures;
  } else if (!state.installed->WriteResource(name, bytes.Data(), bytes.Size(), info)) {
    Fail("cannot merge resource " + ToUtf8(name) + ": writing it failed");
    ++state.failures;
  }
}

int Merge(const Options& o) {
  Session session;
  ResourceManager& manager = session.Manager();
  manager.SetPassword(FromUtf8(o.password));
  IDataArchive* pack = manager.OpenHashArchive(u"", FromUtf8(o.positional[1]), 0, 0, 0);
  if (pack == nullptr) return Fail("cannot open pack archive " + o.positional[1]);
  IDataArchive* installed = manager.OpenHashArchive(u"", FromUtf8(o.positional[2]), 1, 0, 0);
  if (installed == nullptr) return Fail("cannot open installed archive " + o.positional[2] + " for writing");
  MergeState state{&session, pack, installed};
  const int32_t listed = pack->Enumerate(MergeOne, &state, nullptr);
  const int32_t damaged = static_cast<HashArchive*>(pack)->GetDamagedItemCount();
  if (damaged > 0) {
    Fail("pack archive " + o.positional[1] + " has " + std::to_string(damaged) + " damaged item(s), not merged");
    state.failures += damaged;
  }
  manager.CloseArchive(pack);
  manager.CloseArchive(installed);
  if (state.failures > 0)
    return Fail(std::to_string(state.failures) + " of " + std::to_string(listed + damaged) + " resources not merged");
  return 0;
}

int Run(const Arguments& args) {
  const std::string action = args.empty() ? std::string() : args[0];
  const bool password = action == "add" || action == "extract" || action == "extract-all" || action == "merge";
  Options o = ParseOptions(args, password, action == "create");
  const size_t n = o.positional.size();
  if (o.bad) return UsageError("archive");
  if (action == "create" && n == 2) return Create(o);
  if (action == "add" && n == 4) return Add(o);
  if (action == "list" && n == 2) return List(o);
  if (action == "extract" && n == 4) return Extract(o);
  if (action == "extract-all" && n == 3) return ExtractAll(o);
  if (action == "delete" && n == 3) return Delete(o);
  if (action == "info" && n == 2) return Info(o);
  if (action == "merge" && n == 3) return Merge(o);
  return UsageError("archive");
}

ToolCommandRegistrar registrar({
    "archive",
    "  archive create FILE [--max N]            new hash archive with N slots (default 1024, 64..65536)\n"
    "  archive add FILE NAME SRC [--password P] store SRC as NAME (replacing it)\n"
    "  archive list FILE                        the names, one a line, in the archive's order (hash archive or ZIP)\n"
    "  archive extract FILE NAME OUT [--password P]   hash archive or ZIP; checked against the stored digest\n"
    "  archive extract-all FILE DIR [--password P]\n"
    "  archive delete FILE NAME\n"
    "  archive info FILE                        version, slots, items, free chunks, size, clean close, damage\n"
    "  archive merge PACK INSTALLED [--password P]   write every resource of PACK into INSTALLED",
    Run,
});

}  // namespace

}  // namespace NivraTool
