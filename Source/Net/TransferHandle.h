#pragma once
// TransferHandle: a libcurl easy handle carrying a private record with the
// handle's request headers, its memory of redirects, an owner thread for
// transfers that have none, and optionally a multi stack its owner drives.
#include <curl/curl.h>

#include <cstdint>
#include <vector>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

struct TaskThread;
struct WebTransfer;

using TransferHandle = CURL;

constexpr int32_t _MAX_REDIRECT_TARGETS = 8;

// One address the handle was asked for and the targets it was redirected to,
// newest last.
struct RedirectEntry {
  String source;
  std::vector<String> targets;
};

struct TransferHandleRecord {
  std::vector<RedirectEntry> redirects;  // newest last
  curl_slist* headers = nullptr;
  bool headersApplied = false;
  TaskThread* ownerThread = nullptr;
  CURLM* multi = nullptr;
  WebTransfer* attached = nullptr;  // the transfer on the multi stack
};

// A new easy handle with the service's connect timeout, user agent and default
// headers ("Accept: */*", "Connection: Keep-Alive"); withMulti adds a multi
// stack. Null when libcurl cannot create a handle.
TransferHandle* createTransferHandle(bool withMulti = false);
// Appends a header line (narrow text, at most 1024 bytes). Must precede the
// handle's first transfer. Ignored for an empty line or a null handle.
void addTransferHeader(TransferHandle* handle, Text line);
void setHandleOwner(TransferHandle* handle, TaskThread* thread);
void freeTransferHandle(TransferHandle* handle);

// The handle's private record, or null.
TransferHandleRecord* handleRecord(TransferHandle* handle);
// The newest target remembered for address, or null.
const String* rememberedRedirect(TransferHandleRecord* record, Text address);
// Records target for source; false when source already has 8 targets.
bool rememberRedirect(TransferHandleRecord* record, Text source, Text target);

}  // namespace Nivra
