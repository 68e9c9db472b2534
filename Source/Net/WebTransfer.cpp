#include "Net/WebTransfer.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"

namespace Nivra {

namespace {

constexpr int32_t kUrlBytes = 1024;
constexpr long kLowSpeedLimit = 1;   // bytes per second ...
constexpr long kLowSpeedTime = 10;   // ... for this many seconds aborts the attempt
constexpr int32_t kRetryDelayMs = 1000;
constexpr int kAbortTransfer = 42;   // any non-zero progress result makes libcurl abort
// Receive buffer of an attempt: large enough that big downloads run at the speed of
// the connection rather than of the per-callback overhead.
constexpr long kReceiveBufferBytes = 64 * 1024;

bool IsHttpError(long code) { return code >= 400 && code <= 599; }
bool IsFollowedRedirectCode(long code) { return code == 301 || code == 302 || code == 303; }

int32_t RedirectTargetCount(TransferHandleRecord* record, Text source) {
  if (record == nullptr) return 0;
  for (const RedirectEntry& entry : record->redirects)
    if (entry.source == source) return int32_t(entry.targets.size());
  return 0;
}

// Bodies of error answers and of redirects about to be followed are not part of
// the download: keeping them would put foreign bytes before the real body and
// make the next attempt resume at the wrong offset.
TransferBodyUse DecideBodyUse(WebTransfer* t) {
  long code = 0;
  curl_easy_getinfo(t->attemptHandle, CURLINFO_RESPONSE_CODE, &code);
  if (IsHttpError(code)) return TransferBodyUse::Discard;
  if (IsFollowedRedirectCode(code)) {
    char* location = nullptr;
    curl_easy_getinfo(t->attemptHandle, CURLINFO_REDIRECT_URL, &location);
    if (location && RedirectTargetCount(handleRecord(t->attemptHandle), t->url) < _MAX_REDIRECT_TARGETS)
      return TransferBodyUse::Discard;
  }
  return TransferBodyUse::Keep;
}

size_t ReceiveBody(char* data, size_t size, size_t count, void* userData) {
  WebTransfer* t = static_cast<WebTransfer*>(userData);
  size_t n = size * count;
  if (t->bodyUse == TransferBodyUse::Undecided) {
    t->bodyUse = DecideBodyUse(t);
    curl_off_t expected = -1;
    curl_easy_getinfo(t->attemptHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (t->bodyUse == TransferBodyUse::Keep && t->buffer && expected > 0) t->chunks.Reserve(expected);
  }
  if (t->bodyUse == TransferBodyUse::Discard || n == 0) return n;
  if (t->file) {
    return std::fwrite(data, 1, n, t->file);
  }
  if (t->buffer) {
    // A buffer holds at most kMaxAllocation bytes; a longer body fails the attempt
    // rather than losing bytes silently.
    int64_t room = int64_t(kMaxAllocation) - (t->rangeStart == -1 ? 0 : t->buffer->Size());
    return t->chunks.Append(data, n, room) ? n : 0;
  }
  if (t->sink) {
    t->sink(data, n, t->delivered, t->sinkArg1, t->sinkArg2);
    t->delivered += int64_t(n);
  }
  return n;
}

int ReportProgress(void* userData, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  WebTransfer* t = static_cast<WebTransfer*>(userData);
  if (total != 0 && t->progress) {
    double part = double(t->received + now) / double(total + t->received);
    publishProgress(t->progress, float(std::min(part, 0.9999)));
  }
  if (t->owner && isStopping(t->owner)) {
    PrintMessage(u"[WS] Web download aborted at thread %d", int(t->owner->threadId.load()));
    return kAbortTransfer;
  }
  return 0;
}

String Endpoint(TransferHandle* handle, CURLINFO addressInfo, CURLINFO portInfo) {
  char* address = nullptr;
  long port = 0;
  if (curl_easy_getinfo(handle, addressInfo, &address) != CURLE_OK || address == nullptr ||
      address[0] == '\0')
    return String(u"NA");
  curl_easy_getinfo(handle, portInfo, &port);
  char16_t wide[64] = {};
  Utf8ToUnicode(wide, 64, address);
  return Format(u"%ls:%d", wide, int(port));
}

void LogFinish(TransferHandle* handle, long code) {
  String local = Endpoint(handle, CURLINFO_LOCAL_IP, CURLINFO_LOCAL_PORT);
  String remote = Endpoint(handle, CURLINFO_PRIMARY_IP, CURLINFO_PRIMARY_PORT);
  PrintMessage(u"[WS] Web download finish : %ls <-> %ls (%d)", local.Buffer(), remote.Buffer(), int(code));
}

void SetNarrowOption(TransferHandle* handle, CURLoption option, Text text, int32_t limit) {
  if (limit > 0) {
    char narrow[kUrlBytes] = {};
    UnicodeToAnsi(narrow, std::min(limit, kUrlBytes), text);
    curl_easy_setopt(handle, option, narrow);
    return;
  }
  char* narrow = UnicodeToAnsi(nullptr, 0, text);
  curl_easy_setopt(handle, option, narrow ? narrow : "");
  delete[] narrow;
}

// Range or resume offset for this attempt; every option is set or cleared, since
// a caller's handle keeps options from its earlier transfers.
void ApplyRange(TransferHandle* handle, const WebTransfer* t) {
  curl_easy_setopt(handle, CURLOPT_RANGE, nullptr);
  curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
  if (t->rangeStart < 0) return;  // no range: every attempt fetches the whole body
  int64_t start = int64_t(t->rangeStart) + t->received;
  if (start == 0 && t->rangeEnd == -1) return;
  if (t->rangeEnd == -1) {
    curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(start));
  } else if (start < t->rangeEnd) {
    char range[64];
    std::snprintf(range, sizeof range, "%lld-%d", static_cast<long long>(start), t->rangeEnd - 1);
    curl_easy_setopt(handle, CURLOPT_RANGE, range);
  }
}

void ApplyOptions(TransferHandle* handle, WebTransfer* t, Text address) {
  SetNarrowOption(handle, CURLOPT_URL, address, kUrlBytes);
  if (!t->cookie.IsEmpty()) SetNarrowOption(handle, CURLOPT_COOKIE, t->cookie, 0);
  else curl_easy_setopt(handle, CURLOPT_COOKIE, nullptr);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ReceiveBody);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
  if (t->progress || t->owner) {
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, t);
  } else {
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
  }
  ApplyRange(handle, t);
  long timeoutSeconds = 0;
  if (t->timeoutMs != 0 && t->timeoutMs != -1) timeoutSeconds = std::max(t->timeoutMs / 1000, 1);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds);
}

TransferHandleRecord* EnsureRecord(TransferHandle* handle) {
  if (TransferHandleRecord* record = handleRecord(handle)) return record;
  TransferHandleRecord* record = new (std::nothrow) TransferHandleRecord;
  if (record) curl_easy_setopt(handle, CURLOPT_PRIVATE, record);
  return record;
}

// Everything received so far is dropped; the next attempt starts at byte 0.
void DiscardReceived(WebTransfer* t) {
  t->chunks.Clear();
  if (t->file) {
    std::fflush(t->file);
    std::rewind(t->file);
  }
  if (t->buffer) t->buffer->Clear();
  t->received = 0;
}

// Hands the bytes of this attempt over and counts what the download holds now.
void CollectBody(WebTransfer* t) {
  if (t->buffer) {
    if (t->rangeStart == -1) t->buffer->Clear();
    t->chunks.MoveTo(*t->buffer);
    t->received = t->buffer->Size();
  } else if (t->file) {
    std::fflush(t->file);
    long size = std::ftell(t->file);
    t->received = size > 0 ? int32_t(size) : 0;
  } else {
    t->received = int32_t(std::min<int64_t>(t->delivered, INT32_MAX));
  }
}

bool RangeAlreadyComplete(const WebTransfer* t) {
  return t->rangeStart >= 0 && t->rangeEnd != -1 && int64_t(t->rangeStart) + t->received >= t->rangeEnd;
}

int32_t TransferStep(TaskThread* thread, void* data, int32_t) {
  WebTransfer* t = static_cast<WebTransfer*>(data);
  t->owner = thread;
  while (!isStopping(thread)) {
    if (runTransferOnce(t)) break;
    sleepAlertable(thread, kRetryDelayMs);
  }
  freeWebTransfer(t);
  return 0;
}

WebTransfer* NewTransfer(Text url, int32_t timeoutMs, int32_t rangeStart, int32_t rangeEnd,
                         TransferHandle* handle, Text cookie, float* progress) {
  if (progress) publishProgress(progress, 0.0f);
  WebTransfer* t = new (std::nothrow) WebTransfer;
  if (t == nullptr) return nullptr;
  t->url = url;
  t->cookie = cookie;
  t->timeoutMs = timeoutMs;
  t->rangeStart = rangeStart;
  t->rangeEnd = rangeEnd;
  t->handle = handle;
  t->progress = progress;
  return t;
}

TaskThread* StartTransfer(WebTransfer* t) {
  if (t == nullptr) return nullptr;
  if (t->timeoutMs != 0) {
    runTransferOnce(t);
    freeWebTransfer(t);
    return nullptr;
  }
  TransferHandleRecord* record = handleRecord(t->handle);
  if (record && record->multi) {
    runTransferOnce(t);  // attaches only; the stack's owner drives it and frees the handle
    return nullptr;
  }
  TaskThread* thread = startTaskThread(TransferStep, t);
  if (thread == nullptr) freeWebTransfer(t);
  return thread;
}

}  // namespace

void publishProgress(float* progress, float value) {
  if (progress) std::atomic_ref<float>(*progress).exchange(value);
}

float readProgress(const float* progress) {
  return progress ? std::atomic_ref<float>(*const_cast<float*>(progress)).load() : 0.0f;
}

TaskThread* downloadToBuffer(Text url, MemoryBuffer* buffer, int32_t timeoutMs, int32_t rangeStart,
                             int32_t rangeEnd, TransferHandle* handle, Text cookie, float* progress) {
  WebTransfer* t = NewTransfer(url, timeoutMs, rangeStart, rangeEnd, handle, cookie, progress);
  if (t == nullptr) return nullptr;
  t->buffer = buffer;
  if (buffer) buffer->Clear();
  return StartTransfer(t);
}

TaskThread* downloadToSink(Text url, TransferSink sink, void* sinkArg1, void* sinkArg2,
                           int32_t timeoutMs, int32_t rangeStart, int32_t rangeEnd,
                           TransferHandle* handle, Text cookie, float* progress) {
  WebTransfer* t = NewTransfer(url, timeoutMs, rangeStart, rangeEnd, handle, cookie, progress);
  if (t == nullptr) return nullptr;
  t->sink = sink;
  t->sinkArg1 = sinkArg1;
  t->sinkArg2 = sinkArg2;
  return StartTransfer(t);
}

bool runTransferOnce(WebTransfer* t) {
  if (t == nullptr) return false;
  if (RangeAlreadyComplete(t)) {
    publishProgress(t->progress, 1.0f);
    return true;
  }
  TransferHandle* handle = t->handle;
  bool createdHere = handle == nullptr;
  if (createdHere && (handle = createTransferHandle(false)) == nullptr) return false;

  String address = t->url;
  if (TransferHandleRecord* record = handleRecord(handle)) {
    if (!record->headersApplied) {
      curl_easy_setopt(handle, CURLOPT_HTTPHEADER, record->headers);
      record->headersApplied = true;
    }
    if (const String* target = rememberedRedirect(record, t->url)) address = *target;
    if (t->owner == nullptr) t->owner = record->ownerThread;
  }

  t->attemptHandle = handle;
  t->bodyUse = TransferBodyUse::Undecided;
  ApplyOptions(handle, t, address);

  if (TransferHandleRecord* record = handleRecord(handle); record && record->multi) {
    // The stack's owner drives the transfer from here.
    curl_multi_remove_handle(record->multi, handle);
    curl_multi_add_handle(record->multi, handle);
    record->attached = t;
    return true;
  }

  CURLcode performed = curl_easy_perform(handle);
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);

  if (IsFollowedRedirectCode(code)) {
    char* location = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
    TransferHandleRecord* record = location ? EnsureRecord(handle) : nullptr;
    if (record) {
      char16_t target[kUrlBytes] = {};
      AnsiToUnicode(target, kUrlBytes, location);
      if (rememberRedirect(record, t->url, target)) {
        DiscardReceived(t);
        t->handle = handle;
        if (createdHere) t->ownsHandle = true;
        return runTransferOnce(t);
      }
    }
  }

  CollectBody(t);
  if (performed == CURLE_OK) publishProgress(t->progress, IsHttpError(code) ? 0.0f : 1.0f);
  if (createdHere || t->ownsHandle) LogFinish(handle, code);
  if (createdHere && !t->ownsHandle) freeTransferHandle(handle);
  return performed == CURLE_OK && !IsHttpError(code);
}

void freeWebTransfer(WebTransfer* t) {
  if (t == nullptr) return;
  if (t->file) std::fclose(t->file);
  t->file = nullptr;
  if (t->ownsHandle) freeTransferHandle(t->handle);
  delete t;
}

}  // namespace Nivra
