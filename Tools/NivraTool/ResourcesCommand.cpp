// nivra-tool resources: list, add, extract and remove the resources a launcher
// executable carries (see docs/resources.md).
#include <cstdio>
#include <string>
#include <vector>

#include "NivraTool/ToolCommand.h"
#include "Platform/ResourceEditor.h"

namespace NivraTool {

namespace {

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

int Run(const Arguments& args) {
  const std::string action = args.empty() ? std::string() : args[0];
  if (action == "list" && args.size() == 2) return List(args);
  if (action == "add" && args.size() == 4) return Add(args);
  if (action == "extract" && args.size() == 4)
    return Report(Nivra::ExtractExecutableResource(args[1], args[2], args[3]));
  // The window shape needs the picture decoders of the window system.
  if (action == "region") {
    Arguments forwarded{"resources"};
    forwarded.insert(forwarded.end(), args.begin(), args.end());
    return RunInCompanion(forwarded);
  }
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
