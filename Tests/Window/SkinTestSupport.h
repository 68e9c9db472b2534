#pragma once
// Pictures written into a fresh current folder (where skin pictures are found
// when the program carries no resource of that name), and message pumping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Ui/Input.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/Window.h"

namespace Nivra::SkinTest {

// A w x h picture of one colour (0xAARRGGBB), saved as PNG under name.
inline void WritePicture(const std::string& name, int32_t w, int32_t h, Color color) {
  Surface surface(w, h);
  surface.Fill(color);
  ASSERT_TRUE(surface.SavePng(name.c_str()));
}

inline void Drain() {
  Message message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

// Runs each test in a temporary current folder.
class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = std::filesystem::current_path();
    char pattern[] = "/tmp/nivra-skin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    std::filesystem::current_path(mFolder);
    SetCursorPos(1900, 1060);
  }
  void TearDown() override {
    ReleaseMouseButton(MouseButton::Left);
    Drain();
    std::filesystem::current_path(mPrevious);
    std::filesystem::remove_all(mFolder);
  }
  std::filesystem::path mPrevious, mFolder;
};

}  // namespace Nivra::SkinTest
