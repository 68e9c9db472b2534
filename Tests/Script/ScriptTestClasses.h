#pragma once
// Small native classes for the binding tests.
#include "Script/ScriptTrampolines.h"
#include "ScriptTestSupport.h"

namespace NivraTest {

struct Widget : Nivra::ScriptObject {
  static constexpr const char* kScriptClassName = "Widget";
  static inline int sAlive = 0;
  static inline int sCalls = 0;
  Widget() { ++sAlive; }
  ~Widget() override { --sAlive; }
  int32_t value = 0;
  int32_t listener = 0;
};

struct Gadget : Nivra::ScriptObject {
  static constexpr const char* kScriptClassName = "Gadget";
};

namespace WidgetMethods {
using Nivra::Text;
inline int32_t Add(Widget*, int32_t a, int32_t b) {
  ++Widget::sCalls;
  return a + b;
}
inline void Touch(Widget*) { ++Widget::sCalls; }
inline Text Echo(Widget*, Text text) { return text; }
inline int32_t Round(Widget*, int32_t value) { return value; }
inline uint32_t Colour(Widget*, uint32_t value) { return value; }
inline int64_t Wide64(Widget*, int64_t value) { return value; }
inline bool Truth(Widget*, bool value) { return value; }
inline void Fail(Widget*) { Nivra::ScriptHost()->SetPendingError(u"widget broke"); }
inline int32_t Pair(Widget*, Text first, Text second) { return first[0] != 0 && second[0] != 0; }
inline int32_t GetBroken(Widget*) {
  Nivra::ScriptHost()->SetPendingError(u"widget broke");
  return 0;
}
inline Text Nested(Widget*, Text code) {
  std::string narrow = Utf8(code);
  Nivra::MemoryBuffer buffer;
  buffer.Assign(narrow.data(), int32_t(narrow.size()), 1);
  Nivra::ScriptHost()->RunBuffer(buffer, Nivra::kRunDiscardResult);
  return u"after";
}
inline Widget* Make(Widget*) {
  auto* made = new Widget;
  Nivra::ScriptHost()->BindObject("Widget", made, 0);
  return made;
}
inline void Listen(Widget* self) {
  self->listener = Nivra::ScriptHost()->StoreFunctionArg(self, 16, 0);
}
inline int32_t GetValue(Widget* self) { return self->value; }
inline void SetValue(Widget* self, int32_t value) { self->value = value; }
inline Text GadgetFallback(Gadget*, Text) { return u"fallback"; }
}  // namespace WidgetMethods

inline void RegisterTestClasses(Nivra::IScriptManager* manager) {
  using namespace Nivra;
  BeginNativeClass<Widget>(manager);
  Variable id(nullptr, kVariableInt32);
  id.SetInteger(77);
  SetClassConstant(manager, "typeid", id);
  BindMethod(manager, "add", &WidgetMethods::Add);
  BindMethod(manager, "touch", &WidgetMethods::Touch);
  BindMethod(manager, "echo", &WidgetMethods::Echo);
  BindMethod(manager, "round", &WidgetMethods::Round);
  BindMethod(manager, "colour", &WidgetMethods::Colour);
  BindMethod(manager, "wide64", &WidgetMethods::Wide64);
  BindMethod(manager, "truth", &WidgetMethods::Truth);
  BindMethod(manager, "fail", &WidgetMethods::Fail);
  BindMethod(manager, "pair", &WidgetMethods::Pair);
  BindReadOnlyProperty(manager, "broken", &WidgetMethods::GetBroken);
  BindMethod(manager, "nested", &WidgetMethods::Nested);
  BindMethod(manager, "make", &WidgetMethods::Make);
  BindMethod(manager, "listen", &WidgetMethods::Listen);
  BindProperty(manager, "value", &WidgetMethods::GetValue, &WidgetMethods::SetValue);
  manager->RegisterFunction("ghost", nullptr, &MethodTrampoline<Widget, void>::Call, 0);
  manager->EndClass();

  BeginNativeClass<Gadget>(manager);
  manager->RegisterProperty("", ToNativeFunction(&WidgetMethods::GadgetFallback),
                            &MethodTrampoline<Gadget, Text, Text>::Call, nullptr, nullptr);
  manager->EndClass();
  manager->RegisterFunction("ghostGlobal", nullptr, &GlobalTrampoline<void>::Call, 0);
}

class ScriptBindingTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Widget::sCalls = 0;
    RegisterTestClasses(manager.get());
  }
  void TearDown() override {
    ScriptTest::TearDown();
    EXPECT_EQ(Widget::sAlive, 0) << "every script-owned widget is destroyed with the manager";
    Widget::sAlive = 0;
  }
};

}  // namespace NivraTest
