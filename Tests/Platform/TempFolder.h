#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it afterwards; helpers to read and write its files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/String.h"

namespace NivraTest {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return mPath; }  // system path, no trailing "/"
  std::string Sys(const std::string& relative) const { return mPath + "/" + relative; }
  // The engine form of a path inside the folder, with the given separator.
  Nivra::String Engine(const std::string& relative, char separator = '\\') const;

 private:
  std::string mPath;
};

Nivra::String Engine(const std::string& utf8);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
std::u16string U(const Nivra::String& text);

}  // namespace NivraTest
