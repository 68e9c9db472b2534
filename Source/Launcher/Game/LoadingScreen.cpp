#include "Launcher/Game/LoadingScreen.h"

#include "Common/Compression.h"
#include "Common/Digest.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Game/GameWindow.h"
#include "Net/WebTransfer.h"
#include "Platform/Directories.h"
#include "Platform/FileCompression.h"
#include "Platform/FileDigest.h"
#include "Platform/ProgramResources.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/SkinPicture.h"

namespace Nivra {

namespace {

constexpr uint32_t kFrameCount = 24;
constexpr uint32_t kFrameMilliseconds = 83;
constexpr Color kBackground = 0xFF111111;
constexpr Color kWhite = 0xFFFFFFFF;
constexpr uintptr_t kLoadingTimer = 1;

Image* LoadPicture(void* pictureModule) {
  MemoryBuffer bytes;
  bool found = pictureModule ? LoadResourceData(pictureModule, u"IDR_LOADING", bytes) != 0
                             : LoadSkinBytes(u"IDR_LOADING", bytes);
  return found ? Image::Decode(bytes.Data(), size_t(bytes.Size())) : nullptr;
}

}  // namespace

void OpenLoadingScreen(GameLoader& loader) {
  CloseLoadingScreen(loader);
  loader.picture = LoadPicture(loader.shared.pictureModule);
  // Fonts fall back to the generic sans-serif face when Arial is missing.
  loader.smallFont = new Font(u"Arial", -10);
  loader.largeFont = new Font(u"Arial", -13);
}

void CloseLoadingScreen(GameLoader& loader) {
  delete loader.picture;
  delete loader.smallFont;
  delete loader.largeFont;
  loader.picture = nullptr;
  loader.smallFont = nullptr;
  loader.largeFont = nullptr;
}

void DrawLoadingScreen(GameLoader& loader, uint32_t elapsed) {
  WindowHandle window = loader.gameWindow();
  Rect client;
  if (!IsGameWindow(window) || !GetClientRect(window, &client) || client.IsEmpty()) return;
  Surface frame(client.Width(), client.Height());
  DeviceContext context(&frame, {0, 0}, client);
  FillRectangle(&context, client, kBackground);
  int32_t x0 = (client.Width() - 2) / 2, y0 = (client.Height() - 2) / 2;
  int32_t width = 0, height = 0;
  if (loader.picture && !loader.picture->IsEmpty()) {
    loader.frameTime += elapsed;
    if (loader.frameTime > kFrameMilliseconds) {
      loader.frameIndex = (loader.frameIndex + 1) % kFrameCount;
      loader.frameTime = 0;
    }
    loader.picture->SelectFrame(int32_t(loader.frameIndex));
    width = loader.picture->Width();
    height = loader.picture->Height();
    DrawImagePart(&context, loader.picture, x0, y0, {0, 0, width, height});
  }
  float progress = readProgress(&loader.progress());  // the download worker may be writing it
  if (loader.smallFont) {
    String percent = Format(u"%3.0f%%", double(progress) * 100.0);
    DrawTextIn(&context, percent, {x0, y0, x0 + width, y0 + height}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
               *loader.smallFont, kWhite);
  }
  if (loader.module == nullptr && progress == 1.0f && loader.largeFont && loader.shared.statusText[0]) {
    int32_t left = x0 + width / 2 - 200;
    DrawTextIn(&context, loader.shared.statusText, {left, y0 + height, left + 400, y0 + height + 60},
               DT_CENTER | DT_WORDBREAK, *loader.largeFont, kWhite);
  }
  ShowGameFrame(window, frame);
}

bool initLoadingScreen(WindowHandle window) {
  GameLoader& loader = GetGameLoader();
  loader.shared.gameWindow = reinterpret_cast<NivraWindow>(window);
  loader.shared.topWindow = reinterpret_cast<NivraWindow>(GetAncestor(window, GA_ROOT));
  OpenLoadingScreen(loader);
  // Keeps the pump awake until the module renders.
  SetTimer(window, kLoadingTimer, 100);
  if (loader.loaderPath.IsEmpty()) return false;
  if (loader.source.StartsWith(u"local:\\", 0) || loader.source.StartsWith(u"local://", 0)) {
    String path = loader.source.SubString(8);
    if (IsFile(path)) {
      publishProgress(&loader.progress(), 1.0f);
      loader.loaderPath = path;
      return true;
    }
  }
  DecompressFile(loader.loaderPath);
  if (FormatDigest(DigestFile(loader.loaderPath)).EqualsIgnoreCase(loader.expectedDigest)) {
    publishProgress(&loader.progress(), 1.0f);
    return true;
  }
  startDownload();
  return false;
}

}  // namespace Nivra
