#pragma once
// Collects the engine's log lines (the debug output) while a test runs.
#include <mutex>
#include <string>
#include <vector>

#include "Common/Log.h"

namespace NetTest {

class LogCapture {
 public:
  LogCapture() { Nivra::SetDebugOutput(&LogCapture::Record); }
  ~LogCapture() { Nivra::SetDebugOutput(nullptr); }

  // True when a captured line contains the text.
  static bool Contains(const std::u16string& text) {
    std::lock_guard<std::mutex> hold(Mutex());
    for (const std::u16string& line : Lines())
      if (line.find(text) != std::u16string::npos) return true;
    return false;
  }
  static std::vector<std::u16string> All() {
    std::lock_guard<std::mutex> hold(Mutex());
    return Lines();
  }

 private:
  static void Record(Nivra::Text text) {
    std::lock_guard<std::mutex> hold(Mutex());
    Lines().push_back(text ? std::u16string(text) : std::u16string());
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::u16string>& Lines() {
    static std::vector<std::u16string> lines;
    return lines;
  }
};

}  // namespace NetTest
