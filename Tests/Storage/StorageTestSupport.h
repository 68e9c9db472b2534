#pragma once
// Shared fixtures of the storage tests: a fresh folder per test, engine-text
// helpers and a log capture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/String.h"
#include "Common/Utf8Text.h"
#include "Storage/ExtractionPaths.h"

namespace StorageTest {

inline Nivra::String U(const std::string& text) { return Nivra::FromUtf8(text); }
inline std::string N(Nivra::Text text) { return Nivra::ToUtf8(text); }

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nivra-storage-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) != nullptr) mPath = buffer.data();
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  const std::string& Path() const { return mPath; }
  std::string Sys(const std::string& relative) const { return mPath + "/" + relative; }
  Nivra::String Engine(const std::string& relative) const { return U(Sys(relative)); }

 private:
  std::string mPath;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Collects every log line (both channels go to one sink, so each line once).
class LogCapture {
 public:
  LogCapture() {
    sLines = &mLines;
    mSavedMessage = Nivra::gEngineCore->messageSink;
    mSavedError = Nivra::gEngineCore->errorSink;
    Nivra::gEngineCore->messageSink = Sink;
    Nivra::gEngineCore->errorSink = Sink;
    Nivra::gLogTimestamps = 0;
  }
  ~LogCapture() {
    Nivra::gEngineCore->messageSink = mSavedMessage;
    Nivra::gEngineCore->errorSink = mSavedError;
    sLines = nullptr;
  }
  const std::vector<std::string>& Lines() const { return mLines; }
  bool Has(const std::string& line) const {
    for (const std::string& l : mLines)
      if (l == line) return true;
    return false;
  }
  bool HasPrefix(const std::string& prefix) const {
    for (const std::string& l : mLines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  static int Sink(Nivra::Text text, void*, int) {
    if (sLines) sLines->push_back(N(text));
    return 1;
  }
  static inline std::vector<std::string>* sLines = nullptr;
  std::vector<std::string> mLines;
  Nivra::LogSink mSavedMessage;
  Nivra::LogSink mSavedError;
};

inline std::string Bytes(size_t count, unsigned seed) {
  std::string out(count, 0);
  unsigned state = seed * 2654435761u + 1;
  for (char& ch : out) {
    state = state * 1103515245u + 12345u;
    ch = char(state >> 16);
  }
  return out;
}

}  // namespace StorageTest
