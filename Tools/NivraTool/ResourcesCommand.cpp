// nivra-tool resources: list, add, extract and remove the resources a launcher
// executable carries (see docs/resources.md).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "NivraTool/ToolCommand.h"
#include "Platform/ResourceEditor.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/RegionData.h"

namespace NivraTool {

namespace {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& problem) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = "cannot open \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  data.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) data.insert(data.end(), chunk, chunk + got);
  bool ok = !std::ferror(file);
  if (!ok) problem = "cannot read \"" + path + "\"";
  std::fclose(file);
  return ok;
}

int Report(const Nivra::ResourceResult& result) { return result.Ok() ? 0 : Fail(result.message); }

int List(const Arguments& args) {
  std::vector<Nivra::ResourceEntry> entries;
  Nivra::ResourceResult result = Nivra::ListExecutableResources(args[1], entries);
  if (!result.Ok()) return Fail(result.message);
  for (const Nivra::ResourceEntry& entry : entries) std::printf("%10u  %s\n", entry.size, entry.name.c_str());
  return 0;
}

int Add(const Arguments& args) {
  std::vector<uint8_t> data;
  std::string problem;
  if (!ReadWholeFile(args[3], data, problem)) return Fail(problem);
  return Report(Nivra::AddExecutableResource(args[1], args[2], data.data(), data.size()));
}

// The window shape of a picture (alpha 0 is outside) stored as region data.
int AddRegion(const Arguments& args) {
  std::vector<uint8_t> data;
  std::string problem;
  if (!ReadWholeFile(args[1], data, problem)) return Fail(problem);
  std::unique_ptr<Nivra::Image> picture(Nivra::Image::Decode(data.data(), data.size()));
  if (picture->IsEmpty()) return Fail("\"" + args[1] + "\" is not a PNG or GIF picture");
  std::vector<uint8_t> region = Nivra::RegionDataFromAlpha(*picture);
  return Report(Nivra::AddExecutableResource(args[3], args[2], region.data(), region.size()));
}

int Run(const Arguments& args) {
  const std::string action = args.empty() ? std::string() : args[0];
  if (action == "list" && args.size() == 2) return List(args);
  if (action == "add" && args.size() == 4) return Add(args);
  if (action == "extract" && args.size() == 4)
    return Report(Nivra::ExtractExecutableResource(args[1], args[2], args[3]));
  if (action == "region" && args.size() == 4) return AddRegion(args);
  if (action == "remove" && args.size() == 3) return Report(Nivra::RemoveExecutableResource(args[1], args[2]));
  return UsageError("resources");
}

ToolCommandRegistrar registrar({
    "resources",
    "  resources list EXE              list the resources carried by a launcher executable\n"
    "  resources add EXE NAME FILE     add FILE as resource NAME (replacing one of that name)\n"
    "  resources extract EXE NAME OUT  write resource NAME to the file OUT\n"
    "  resources remove EXE NAME       remove resource NAME\n"
    "  resources region PNG NAME EXE   add the window shape of PNG (alpha 0 is outside) as region NAME",
    Run,
});

}  // namespace

}  // namespace NivraTool
