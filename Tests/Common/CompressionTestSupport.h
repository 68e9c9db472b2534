#pragma once
// Shared pieces of the compression and digest tests: log capture, sample data
// and a scratch folder with UTF-16 paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/String.h"

namespace NivraTest {

using Bytes = std::vector<uint8_t>;

// Collects every log line (both channels share one sink) without timestamps.
class LogCapture {
 public:
  LogCapture() {
    saved_ = *Nivra::gEngineCore;
    savedTimestamps_ = Nivra::gLogTimestamps;
    Nivra::gLogTimestamps = 0;
    Nivra::gEngineCore->messageSink = Sink;
    Nivra::gEngineCore->messageSinkData = this;
    Nivra::gEngineCore->errorSink = Sink;
    Nivra::gEngineCore->errorSinkData = this;
  }
  ~LogCapture() {
    *Nivra::gEngineCore = saved_;
    Nivra::gLogTimestamps = savedTimestamps_;
  }
  std::vector<std::u16string> lines;

 private:
  static int Sink(Nivra::Text text, void* data, int newline) {
    auto* self = static_cast<LogCapture*>(data);
    self->pending_ += text ? text : u"";
    if (newline) {
      self->lines.push_back(self->pending_);
      self->pending_.clear();
    }
    return 1;
  }
  Nivra::EngineCore saved_{};
  int savedTimestamps_ = 1;
  std::u16string pending_;
};

inline Bytes RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  return bytes;
}

// Text-like data that compresses about as well as real resources do.
inline Bytes TextBytes(size_t count, uint32_t seed) {
  static const char* const kWords[] = {"launcher ", "resource ", "archive ", "window ", "digest ",
                                       "stream\n", "the ", "of ", "0x1F ", "server "};
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < count) {
    const char* word = kWords[random() % 10];
    bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
  }
  bytes.resize(count);
  return bytes;
}

inline Bytes BufferBytes(const Nivra::MemoryBuffer& buffer) {
  return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

inline void Fill(Nivra::MemoryBuffer& buffer, const Bytes& bytes) {
  buffer.Assign(bytes.data(), int32_t(bytes.size()), 1);
}

// A fresh folder under the system temporary folder, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nivra-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string Native(const std::string& name) const { return path_ + "/" + name; }
  Nivra::String Path(const std::string& name) const {
    std::string native = Native(name);
    return Nivra::String(std::u16string(native.begin(), native.end()).c_str());
  }
  void Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(Native(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        std::streamsize(bytes.size()));
  }
  Bytes Read(const std::string& name) const {
    std::ifstream file(Native(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Native(name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace NivraTest
