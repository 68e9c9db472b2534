#pragma once
// What a resource manager shares with every archive and stream it creates:
// the one re-entrant lock, the live-stream counter and the password whose
// scramble key protects hash archive data.
#include <atomic>
#include <cstdint>

#include "Common/Digest.h"
#include "Common/String.h"
#include "Platform/Lock.h"
#include "Storage/DataScramble.h"

namespace Nivra {

// The 16-byte info record of a resource: its digest (a ZIP entry carries its
// CRC-32 in the first word).
using ResourceInfo = Digest;

struct StorageContext {
  Lock lock;
  std::atomic<int32_t> liveStreams{0};
  String password;
  ScrambleKey scrambleKey;  // derived from password; inactive when it is empty

  void SetPassword(Text text) {
    LockGuard guard(lock);
    password = text;
    scrambleKey = MakeScrambleKey(text);
  }
};

}  // namespace Nivra
