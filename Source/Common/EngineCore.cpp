#include "Common/EngineCore.h"

namespace Nivra {

namespace {
EngineCore sEngineCore{};
}

EngineCore* const gEngineCore = &sEngineCore;

}  // namespace Nivra
