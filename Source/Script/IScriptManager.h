#pragma once
// IScriptManager: the engine's scripting service. The order of the operations
// is the order of the virtual table and must not change.
//
// Conventions: functions return 1/0 for success, references and keys are 0
// when absent, and a failed run or call gives the empty Variable. Argument
// indexes of the native-call operations count from 0 after the receiver.
#include <cstdint>

#include "Common/Array.h"
#include "Common/MemoryBuffer.h"
#include "Common/Types.h"
#include "Common/Variable.h"
#include "Script/ScriptTypes.h"

namespace Nivra {

class ScriptObject;

class IScriptManager {
 public:
  virtual ~IScriptManager() = default;                                      // 0
  virtual void SetErrorCallback(ScriptErrorCallback callback) = 0;          // 1
  virtual int32_t CreateState(lua_State* existing) = 0;                     // 2
  virtual int SwitchState(int32_t index) = 0;                               // 3
  virtual int32_t GetScriptType() = 0;                                      // 4
  virtual lua_State* GetLuaState() = 0;                                     // 5
  virtual void Startup() = 0;                                               // 6
  virtual void Shutdown() = 0;                                              // 7
  virtual lua_State* GetNativeState() = 0;                                  // 8
  virtual int32_t CompileString(Text code) = 0;                             // 9
  virtual int32_t CompileBuffer(const MemoryBuffer& buffer) = 0;            // 10
  virtual int32_t CompileFile(Text path) = 0;                               // 11
  virtual Variable RunString(Text code, Text chunkName, int32_t mode) = 0;  // 12
  // name: the buffer's file path, or empty for a built-in buffer.
  virtual Variable RunBuffer(const MemoryBuffer& buffer, int32_t mode, Text name = nullptr) = 0;  // 13
  virtual Variable RunFile(Text path, int32_t mode) = 0;                                          // 14
  virtual void SetField(ScriptObject* object, const char* name, const Variable& value) = 0;      // 15
  virtual void SetFieldW(ScriptObject* object, Text name, const Variable& value) = 0;            // 16
  virtual Variable GetField(ScriptObject* object, const char* name) = 0;                         // 17
  virtual Variable GetFieldW(ScriptObject* object, Text name) = 0;                               // 18

  // Classes and objects.
  virtual void BeginClass(const char* name, Trampoline constructor) = 0;                          // 19
  virtual void EndClass() = 0;                                                                     // 20
  virtual void RegisterFunction(const char* name, NativeFunction function, Trampoline trampoline,
                                int toClassTable) = 0;                                             // 21
  virtual void RegisterProperty(const char* name, NativeFunction getter, Trampoline getterTrampoline,
                                NativeFunction setter, Trampoline setterTrampoline) = 0;           // 22
  virtual void RegisterReadOnlyProperty(const char* name, NativeFunction getter,
                                        Trampoline getterTrampoline) = 0;                          // 23
  virtual void SetConstant(const char* name, const Variable& value, int toClassTable) = 0;        // 24
  virtual void CreateGlobalObject(const char* globalName, const char* className) = 0;             // 25
  virtual ScriptObject* BindObject(const char* className, ScriptObject* object, int ownPeer) = 0; // 26
  virtual void UnbindObject(ScriptObject* object) = 0;                                             // 27
  virtual ScriptObject* AttachChild(ScriptObject* parent, ScriptObject* child) = 0;               // 28
  virtual ScriptObject* PinObject(ScriptObject* object) = 0;                                       // 29
  virtual void DetachChild(ScriptObject* parent, ScriptObject* child) = 0;                        // 30
  virtual void UnpinObject(ScriptObject* object) = 0;                                              // 31
  virtual ScriptObject* AddKeep(ScriptObject* object) = 0;                                         // 32
  virtual void ReleaseKeep(ScriptObject* object) = 0;                                              // 33
  virtual ScriptObject* GetThis(int32_t index) = 0;                                                // 34
  virtual NativeFunction BeginNativeCall(NativeFunction function) = 0;                             // 35
  virtual int32_t Reserved(int32_t value) = 0;                                                     // 36

  // Function references.
  virtual int32_t MakeNativeClosure(NativeFunction function, Trampoline trampoline) = 0;           // 37
  virtual int32_t StoreFunctionArg(ScriptObject* object, int32_t key, int32_t index) = 0;         // 38
  virtual int32_t RefFunctionArg(int32_t index) = 0;                                               // 39
  virtual void ClearObjectFunction(ScriptObject* object, int32_t& key) = 0;                       // 40
  virtual void Unref(int32_t& reference) = 0;                                                      // 41
  virtual int32_t MoveRefToObject(ScriptObject* object, int32_t key, int32_t reference) = 0;      // 42

  // Argument readers.
  virtual int32_t GetArgCount() = 0;                          // 43
  virtual bool GetArgBool(int32_t index) = 0;                 // 44
  virtual char16_t GetArgChar(int32_t index) = 0;             // 45
  virtual int8_t GetArgInt8(int32_t index) = 0;               // 46
  virtual int16_t GetArgInt16(int32_t index) = 0;             // 47
  virtual int32_t GetArgInt32(int32_t index) = 0;             // 48
  virtual int64_t GetArgInt64(int32_t index) = 0;             // 49
  virtual uint8_t GetArgUInt8(int32_t index) = 0;             // 50
  virtual uint16_t GetArgUInt16(int32_t index) = 0;           // 51
  virtual uint32_t GetArgUInt32(int32_t index) = 0;           // 52
  virtual uint64_t GetArgUInt64(int32_t index) = 0;           // 53
  virtual float GetArgFloat(int32_t index) = 0;               // 54
  virtual double GetArgDouble(int32_t index) = 0;             // 55
  // Valid until the current native call returns; copy what must be kept.
  virtual Text GetArgString(int32_t index) = 0;               // 56
  virtual ScriptObject* GetArgObject(int32_t index) = 0;      // 57
  virtual void GetArgVariable(int32_t index, Variable& value) = 0;  // 58

  // Result writers: each ends the native call's frame and gives the result count.
  virtual int ReturnVariable(const Variable& value) = 0;  // 59
  virtual int ReturnNone() = 0;                           // 60
  virtual int ReturnBool(bool value) = 0;                 // 61
  virtual int ReturnChar(char16_t value) = 0;             // 62
  virtual int ReturnInt8(int8_t value) = 0;               // 63
  virtual int ReturnInt16(int16_t value) = 0;             // 64
  virtual int ReturnInt32(int32_t value) = 0;             // 65
  virtual int ReturnInt64(int64_t value) = 0;             // 66
  virtual int ReturnUInt8(uint8_t value) = 0;             // 67
  virtual int ReturnUInt16(uint16_t value) = 0;           // 68
  virtual int ReturnUInt32(uint32_t value) = 0;           // 69
  virtual int ReturnUInt64(uint64_t value) = 0;           // 70
  virtual int ReturnFloat(float value) = 0;               // 71
  virtual int ReturnDouble(double value) = 0;             // 72
  virtual int ReturnString(Text value) = 0;               // 73
  virtual int ReturnObject(ScriptObject* object) = 0;     // 74
  virtual void SetPendingError(Text error) = 0;           // 75

  // Calling script functions kept by native code.
  virtual Variable CallFunction(ScriptObject* object, int32_t reference, const Array<Variable>& arguments) = 0;  // 76
  virtual Variable CallFunction1(ScriptObject* object, int32_t reference, const Variable& argument) = 0;         // 77
  virtual Variable CallFunction0(ScriptObject* object, int32_t reference) = 0;                                  // 78

  // Profiling and allocation tracking.
  virtual void EnableProfiling(int enable) = 0;              // 79
  virtual void DumpProfile() = 0;                            // 80
  virtual void SetCostThreshold(int32_t milliseconds) = 0;   // 81
  virtual int32_t GetCostThreshold() = 0;                    // 82
  virtual int IsProfiling() = 0;                             // 83
  virtual void ProfileBegin(NativeFunction function) = 0;    // 84
  virtual void ProfileEnd() = 0;                             // 85
  virtual void TrackAllocations(int32_t threshold) = 0;      // 86

  virtual int RaiseErrorCallback(Text error) = 0;            // 87
  virtual Text GetLastScriptError() = 0;                     // 88
  virtual void CollectGarbage() = 0;                         // 89
  virtual void SaveConfig(ConfigNode* root, Text name, Text path) = 0;  // 90
};

}  // namespace Nivra
