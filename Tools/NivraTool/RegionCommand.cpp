// nivra-tool resources region (in the companion program, as it needs the
// window system's picture decoders): a window shape made from a picture's
// alpha, added to a launcher executable (see docs/skin.md).
#include <memory>
#include <string>
#include <vector>

#include "NivraTool/ToolCommand.h"
#include "Platform/ResourceEditor.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/RegionData.h"

namespace NivraTool {

namespace {

// The window shape of a picture (alpha 0 is outside) stored as region data.
int AddRegion(const Arguments& args) {
  std::vector<uint8_t> data;
  std::string problem;
  if (!ReadWholeFile(args[1], data, problem)) return Fail(problem);
  std::unique_ptr<Nivra::Image> picture(Nivra::Image::Decode(data.data(), data.size()));
  if (picture->IsEmpty()) return Fail("\"" + args[1] + "\" is not a PNG or GIF picture");
  std::vector<uint8_t> region = Nivra::RegionDataFromAlpha(*picture);
  Nivra::ResourceResult result = Nivra::AddExecutableResource(args[3], args[2], region.data(), region.size());
  return result.Ok() ? 0 : Fail(result.message);
}

int Run(const Arguments& args) {
  if (args.size() == 4 && args[0] == "region") return AddRegion(args);
  return UsageError("resources");
}

// Its usage is listed with the other resources commands.
ToolCommandRegistrar registrar({"resources", "", Run});

}  // namespace

}  // namespace NivraTool
