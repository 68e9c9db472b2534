// nivra-tool manifest: build a resource manifest from a folder, show one (text
// or packed "FOC1" form) and check a folder against one ("verify game files").
#include <cstdio>
#include <string>

#include "Common/Digest.h"
#include "Common/EngineCore.h"
#include "Common/Hash.h"
#include "Common/StringFormatter.h"
#include "Common/Log.h"
#include "Common/TextReader.h"
#include "NivraTool/ToolCommand.h"
#include "Platform/Directories.h"
#include "Platform/Enumerate.h"
#include "Platform/FileDigest.h"
#include "Platform/FileFunctions.h"
#include "Common/Utf8Text.h"
#include "Storage/ExtractionPaths.h"
#include "Storage/ResourceManifest.h"

namespace NivraTool {

namespace {

using namespace Nivra;

int DropSink(Text, void*, int) { return 1; }

void QuietLogs() {
  gEngineCore->messageSink = DropSink;
  gEngineCore->errorSink = DropSink;
}

struct BuildState {
  ResourceManifest* manifest;
  String directory;
  int refused = 0;
};

// The text form has no escapes: "|" separates fields, a line break ends the
// line, and a name or folder that is just "*" reads back as the empty text.
bool FitsTextForm(Text name) {
  bool pieceIsStar = false;
  int32_t pieceLength = 0;
  for (const char16_t* c = name; *c != 0; ++c) {
    if (*c == u'|' || *c == u'\r' || *c == u'\n') return false;
    if (*c == u'\\' || *c == u'/') {
      if (pieceIsStar && pieceLength == 1) return false;
      pieceLength = 0;
      continue;
    }
    pieceIsStar = *c == u'*';
    ++pieceLength;
  }
  return !(pieceIsStar && pieceLength == 1);
}

void AddFile(Text name, void* context, void*) {
  BuildState& state = *static_cast<BuildState*>(context);
  String path = ExtractionPath(state.directory, name);
  if (path.IsEmpty()) return;
  if (!FitsTextForm(name)) {
    Fail("cannot list \"" + ToUtf8(name) + "\": a manifest name cannot hold \"|\", a line break or a lone \"*\"");
    ++state.refused;
    return;
  }
  state.manifest->SetEntry(name, int32_t(GetFileSize(path)), -1, DigestFile(path), u"");
}

int Build(const Arguments& args) {
  QuietLogs();
  const String directory = FromUtf8(args[1]);
  if (!IsDirectory(directory)) return Fail("no folder " + args[1]);
  ResourceManifest manifest;
  BuildState state{&manifest, directory};
  EnumerateFiles(nullptr, &state, directory, 1, AddFile);
  if (!manifest.SaveText(FromUtf8(args[2]))) return Fail("cannot write " + args[2]);
  if (state.refused > 0)
    return Fail(std::to_string(state.refused) + " file(s) left out of " + args[2]);
  return 0;
}

bool Load(ResourceManifest& manifest, const std::string& file) {
  TextReader reader;
  return LoadTextFile(reader, FromUtf8(file)) && manifest.LoadText(reader);
}

void ShowEntry(Text name, int32_t size, int32_t offset, const Digest& digest, Text group, void*, void*) {
  std::printf("%s  %10d  %10d  %s  %s\n", ToUtf8(FormatDigest(digest)).c_str(),
              size, offset, ToUtf8(name).c_str(), ToUtf8(group).c_str());
}

int Show(const Arguments& args) {
  QuietLogs();
  ResourceManifest manifest;
  if (!Load(manifest, args[1])) return Fail("cannot read a manifest from " + args[1]);
  std::printf("name: %s\nversion: %s\nentries: %d\npack size: %d\n", ToUtf8(manifest.GetName()).c_str(),
              ToUtf8(manifest.GetVersion()).c_str(), manifest.GetEntryCount(), manifest.GetPackSize());
  std::printf("%-32s  %10s  %10s  %s  %s\n", "digest", "size", "offset", "name", "group");
  manifest.EnumerateEntries(ShowEntry, nullptr, nullptr);
  return 0;
}

struct CheckState {
  String directory;
  // Manifest names are canonical (lower case); file names here keep their
  // case, so each canonical name maps to the file's real relative name.
  Hash<String, String> files;
  int problems = 0;
};

void RecordFile(Text name, void* context, void*) {
  char16_t canonical[1024];
  static_cast<CheckState*>(context)->files.Insert(String(CanonicalName(canonical, name, 1024)), String(name));
}

void CheckEntry(Text name, int32_t size, int32_t, const Digest& digest, Text, void* context, void*) {
  CheckState& state = *static_cast<CheckState*>(context);
  const std::string shown = ToUtf8(name);
  const String* real = state.files.FindValue(String(name));
  String path = ExtractionPath(state.directory, real ? real->Buffer() : name);
  const char* problem = nullptr;
  if (path.IsEmpty()) problem = "refused (leads outside the folder)";
  else if (!IsFile(path)) problem = "missing";
  else if (size >= 0 && GetFileSize(path) != size) problem = "size differs";
  else if (DigestFile(path) != digest) problem = "digest differs";
  if (problem == nullptr) return;
  std::printf("%s: %s\n", problem, shown.c_str());
  ++state.problems;
}

int Check(const Arguments& args) {
  QuietLogs();
  ResourceManifest manifest;
  if (!Load(manifest, args[2])) return Fail("cannot read a manifest from " + args[2]);
  CheckState state;
  state.directory = FromUtf8(args[1]);
  if (!IsDirectory(state.directory)) return Fail("no folder " + args[1]);
  EnumerateFiles(nullptr, &state, state.directory, 1, RecordFile);
  manifest.EnumerateEntries(CheckEntry, &state, nullptr);
  if (state.problems > 0) return Fail(std::to_string(state.problems) + " of " +
                                      std::to_string(manifest.GetEntryCount()) + " files do not match");
  std::printf("all %d files match\n", manifest.GetEntryCount());
  return 0;
}

int Run(const Arguments& args) {
  const std::string action = args.empty() ? std::string() : args[0];
  if (action == "build" && args.size() == 3) return Build(args);
  if (action == "show" && args.size() == 2) return Show(args);
  if (action == "check" && args.size() == 3) return Check(args);
  return UsageError("manifest");
}

ToolCommandRegistrar registrar({
    "manifest",
    "  manifest build DIR OUT                   manifest (text form) of every file below DIR\n"
    "  manifest show FILE                       the entries of a text or packed (FOC1) manifest\n"
    "  manifest check DIR FILE                  list missing and differing files; exit 0 when all match",
    Run,
});

}  // namespace

}  // namespace NivraTool
