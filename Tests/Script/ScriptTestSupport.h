#pragma once
// A fixture with a real script manager and the log captured line by line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"

namespace NivraTest {

inline std::vector<std::string>& TraceLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline std::vector<std::string>& ErrorLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline std::string Utf8(Nivra::Text text) {
  char* bytes = Nivra::UnicodeToUtf8(nullptr, 0, text ? text : u"");
  std::string result(bytes ? bytes : "");
  delete[] bytes;
  return result;
}

inline std::u16string Wide(const std::string& text) {
  char16_t* wide = Nivra::Utf8ToUnicode(nullptr, 0, text.c_str());
  std::u16string result(wide ? wide : u"");
  delete[] wide;
  return result;
}

inline int CaptureTrace(Nivra::Text text, void*, int) {
  TraceLines().push_back(Utf8(text));
  return 1;
}
inline int CaptureError(Nivra::Text text, void*, int) {
  ErrorLines().push_back(Utf8(text));
  return 1;
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSaved = *Nivra::gEngineCore;
    Nivra::gLogTimestamps = 0;
    Nivra::gEngineCore->messageSink = CaptureTrace;
    Nivra::gEngineCore->errorSink = CaptureError;
    TraceLines().clear();
    ErrorLines().clear();
    manager = std::make_unique<Nivra::LuaScriptManager>();
  }
  void TearDown() override {
    manager.reset();
    Nivra::gLogTimestamps = 1;
    *Nivra::gEngineCore = mSaved;
  }

  // Runs code and returns its result (mode 1).
  Nivra::Variable Run(const std::string& code) {
    return manager->RunString(Wide(code).c_str(), u"=test", Nivra::kRunReturnResult);
  }
  double Number(const std::string& code) { return Run(code).AsNumber(); }
  std::string Str(const std::string& code) { return Utf8(Run(code).AsText()); }
  bool Bool(const std::string& code) { return Run(code).AsInteger() != 0; }
  std::string LastError() { return Utf8(manager->GetLastScriptError()); }
  bool TraceHas(const std::string& part) {
    for (const std::string& line : TraceLines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  lua_State* L() { return manager->GetLuaState(); }

  std::unique_ptr<Nivra::LuaScriptManager> manager;

 private:
  Nivra::EngineCore mSaved{};
};

}  // namespace NivraTest
