#include "Window/SkinPicture.h"

#include <cstdio>
#include <string>

#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Platform/ProgramResources.h"
#include "Platform/Ui/BmpImage.h"

namespace Nivra {

namespace {

bool LoadCurrentFolderFile(Text name, MemoryBuffer& buffer) {
  std::string path = ToUtf8(name);
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string bytes;
  char chunk[65536];
  size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
  std::fclose(file);
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
  return buffer.Assign(bytes.data(), int32_t(bytes.size()), 1) != 0;
}

bool LoadOrLog(Text name, MemoryBuffer& buffer) {
  if (LoadSkinBytes(name, buffer)) return true;
  if (name != nullptr && name[0] != 0) PrintMessage(u"[MC] Picture %ls not found in resources or folder", name);
  return false;
}

// PNG and GIF through the window system, BMP through its own reader.
Image* DecodePicture(const MemoryBuffer& buffer) {
  if (LooksLikeBmp(buffer.Data(), size_t(buffer.Size()))) return DecodeBmp(buffer.Data(), size_t(buffer.Size()));
  return Image::Decode(buffer.Data(), size_t(buffer.Size()));
}

}  // namespace

bool LoadSkinBytes(Text name, MemoryBuffer& buffer) {
  if (name == nullptr || name[0] == 0) return false;
  if (LoadResourceData(nullptr, name, buffer)) return true;
  return LoadCurrentFolderFile(name, buffer);
}

Image* LoadSkinPicture(Text name) {
  MemoryBuffer buffer;
  if (!LoadOrLog(name, buffer)) return new Image();
  return DecodePicture(buffer);
}

Image* LoadSkinPictureOrNull(Text name) {
  MemoryBuffer buffer;
  if (!LoadOrLog(name, buffer)) return nullptr;
  return DecodePicture(buffer);
}

String NumberedResourceName(int32_t id) {
  std::string text = "#" + std::to_string(id);
  return FromUtf8(text);
}

}  // namespace Nivra
