#include "Net/WebTransfer.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include <sys/types.h>
#include <unistd.h>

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

// The file offset this attempt asks for first.
int64_t RequestedStart(const WebTransfer* t) { return t->rangeStart + t->position.received; }

// True when this attempt sends a Range header (rangeStart -1: every attempt
// fetches the whole body; a download from byte 0 to the end asks for none).
bool AsksForRange(const WebTransfer* t) {
  return t->rangeStart >= 0 && (RequestedStart(t) != 0 || t->rangeEnd != -1);
}

std::string HeaderValue(TransferHandle* handle, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(handle, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header == nullptr) return {};
  return header->value ? header->value : "";
}

// What identifies the server's file for a later If-Range: a strong ETag, else
// the Last-Modified date (a weak ETag would never match an If-Range).
std::string AnswerValidator(TransferHandle* handle) {
  std::string etag = HeaderValue(handle, "ETag");
  if (!etag.empty() && etag.compare(0, 2, "W/") != 0) return etag;
  return HeaderValue(handle, "Last-Modified");
}

// Everything held so far is dropped and the download begins again at its first
// byte: the one place where the position is reset together with the bytes it
// counts. A sink learns it from the next piece, which is delivered at 0.
void StartOver(WebTransfer* t) {
  t->chunks.Clear();
  if (t->buffer) t->buffer->Clear();
  if (t->file) {
    std::fflush(t->file);
    if (::ftruncate(::fileno(t->file), 0) != 0) t->position.writeFailed = true;
    std::rewind(t->file);
  }
  t->position.StartOver();
  t->answerBase = 0;
}

// The first byte of a 206 answer ("Content-Range: bytes A-B/N"); 0 when it
// names no range, as a server that labels its whole file 206 does.
int64_t AnswerRangeStart(TransferHandle* handle) {
  long long first = 0;
  if (std::sscanf(HeaderValue(handle, "Content-Range").c_str(), "bytes %lld-", &first) != 1) return 0;
  return first;
}

// Bodies of error answers and of redirects about to be followed are not part of
// the download. An answer to a range request that does not begin at the byte
// asked for is cut to the wanted bytes; one that begins at byte 0 (a 200: the
// server ignored the range, or its file changed since the bytes held were sent)
// also drops those bytes, and one that begins past the wanted byte is refused.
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
  TransferBodyUse use = TransferBodyUse::Keep;
  int64_t first = code == 206 ? AnswerRangeStart(t->attemptHandle) : 0;
  if (AsksForRange(t) && first != RequestedStart(t)) {
    if (first > RequestedStart(t)) {
      StartOver(t);  // bytes after a gap are of no use; the next attempt begins at 0
      return TransferBodyUse::Refuse;
    }
    if (first == 0 && t->position.received > 0) StartOver(t);
    t->answerOffset = first;
    use = TransferBodyUse::WholeFile;
  }
  if (t->position.received == 0) t->position.validator = AnswerValidator(t->attemptHandle);
  t->answerBase = t->position.received;
  return use;
}

// Puts bytes into the download at its current position; the count of bytes the
// file, buffer or sink took.
size_t Store(WebTransfer* t, const char* data, size_t n) {
  if (t->file) {
    size_t written = std::fwrite(data, 1, n, t->file);
    if (written != n) t->position.writeFailed = true;
    t->position.received += int64_t(written);
    return written;
  }
  if (t->buffer) {
    // A buffer holds at most kMaxAllocation bytes; a longer body fails the attempt
    // rather than losing bytes silently.
    int64_t room = int64_t(kMaxAllocation) - t->buffer->Size();
    if (!t->chunks.Append(data, n, room)) return 0;
  } else if (t->sink) {
    t->sink(data, n, t->position.received, t->sinkArg1, t->sinkArg2);
  }
  t->position.received += int64_t(n);
  return n;
}

// Of a whole-file answer, only the bytes of the wanted range are kept.
size_t StoreFromWholeFile(WebTransfer* t, const char* data, size_t n) {
  int64_t at = t->answerOffset;
  t->answerOffset += int64_t(n);
  int64_t from = std::max<int64_t>(RequestedStart(t) - at, 0);
  int64_t to = t->rangeEnd == -1 ? int64_t(n) : std::min<int64_t>(int64_t(n), t->rangeEnd - at);
  if (from >= to) return n;
  size_t wanted = size_t(to - from);
  return Store(t, data + from, wanted) == wanted ? n : 0;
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
  if (t->bodyUse == TransferBodyUse::Refuse) return 0;  // fails the attempt
  if (t->bodyUse == TransferBodyUse::Discard || n == 0) return n;
  if (t->bodyUse == TransferBodyUse::WholeFile) return StoreFromWholeFile(t, data, n);
  return Store(t, data, n);
}

int ReportProgress(void* userData, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  WebTransfer* t = static_cast<WebTransfer*>(userData);
  if (total != 0 && t->progress) {
    double part = double(t->answerBase + now) / double(total + t->answerBase);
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

// Range for this attempt; every option is set or cleared, since a caller's
// handle keeps options from its earlier transfers. A resume is asked for as an
// open range rather than with libcurl's resume offset: libcurl refuses a 200
// answer to a resume offset before its first byte, and such an answer (the
// server ignores ranges, or its file changed) is taken as a new start instead.
void ApplyRange(TransferHandle* handle, const WebTransfer* t) {
  curl_easy_setopt(handle, CURLOPT_RANGE, nullptr);
  curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
  if (!AsksForRange(t)) return;
  int64_t start = RequestedStart(t);
  char range[64];
  if (t->rangeEnd == -1) std::snprintf(range, sizeof range, "%lld-", static_cast<long long>(start));
  else std::snprintf(range, sizeof range, "%lld-%lld", static_cast<long long>(start),
                     static_cast<long long>(t->rangeEnd - 1));
  curl_easy_setopt(handle, CURLOPT_RANGE, range);
}

// The request headers of a resume carry If-Range with the validator of the
// bytes held, so that a changed file comes back whole instead of being spliced.
// Null when the handle's own headers serve.
curl_slist* ResumeHeaders(TransferHandleRecord* record, const WebTransfer* t) {
  if (!AsksForRange(t) || t->position.received == 0 || t->position.validator.empty()) return nullptr;
  curl_slist* list = nullptr;
  for (curl_slist* line = record ? record->headers : nullptr; line; line = line->next) {
    curl_slist* grown = curl_slist_append(list, line->data);
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = grown;
  }
  std::string ifRange = "If-Range: " + t->position.validator;
  curl_slist* grown = curl_slist_append(list, ifRange.c_str());
  if (grown == nullptr) curl_slist_free_all(list);
  return grown;
}

// The total size in a "bytes */N" Content-Range, or -1.
int64_t UnsatisfiedRangeTotal(TransferHandle* handle) {
  std::string value = HeaderValue(handle, "Content-Range");
  long long total = -1;
  if (std::sscanf(value.c_str(), "bytes */%lld", &total) != 1) return -1;
  return total;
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

bool RangeAlreadyComplete(const WebTransfer* t) {
  return t->rangeStart >= 0 && t->rangeEnd != -1 && RequestedStart(t) >= t->rangeEnd;
}

int32_t TransferStep(TaskThread* thread, void* data, int32_t) {
  WebTransfer* t = static_cast<WebTransfer*>(data);
  t->owner = thread;
  while (!isStopping(thread)) {
    if (runTransferOnce(t) || t->position.writeFailed) break;
    sleepAlertable(thread, kRetryDelayMs);
  }
  freeWebTransfer(t);
  return 0;
}

WebTransfer* NewTransfer(Text url, int32_t timeoutMs, int64_t rangeStart, int64_t rangeEnd,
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

TaskThread* downloadToBuffer(Text url, MemoryBuffer* buffer, int32_t timeoutMs, int64_t rangeStart,
                             int64_t rangeEnd, TransferHandle* handle, Text cookie, float* progress) {
  WebTransfer* t = NewTransfer(url, timeoutMs, rangeStart, rangeEnd, handle, cookie, progress);
  if (t == nullptr) return nullptr;
  t->buffer = buffer;
  if (buffer) buffer->Clear();
  return StartTransfer(t);
}

TaskThread* downloadToSink(Text url, TransferSink sink, void* sinkArg1, void* sinkArg2,
                           int32_t timeoutMs, int64_t rangeStart, int64_t rangeEnd,
                           TransferHandle* handle, Text cookie, float* progress) {
  WebTransfer* t = NewTransfer(url, timeoutMs, rangeStart, rangeEnd, handle, cookie, progress);
  if (t == nullptr) return nullptr;
  t->sink = sink;
  t->sinkArg1 = sinkArg1;
  t->sinkArg2 = sinkArg2;
  return StartTransfer(t);
}

TaskThread* downloadToFile(Text url, std::FILE* file, TransferPosition* position, int32_t timeoutMs,
                           TransferHandle* handle, Text cookie, float* progress) {
  WebTransfer* t = NewTransfer(url, timeoutMs, 0, -1, handle, cookie, progress);
  if (t == nullptr || file == nullptr) {
    if (file) std::fclose(file);
    delete t;
    return nullptr;
  }
  // Every piece goes to the file as it arrives (the pieces are large enough to
  // need no buffer of their own), so the file's size shows the download's progress.
  std::setvbuf(file, nullptr, _IONBF, 0);
  t->file = file;
  t->report = position;
  if (position) t->position = *position;
  t->position.writeFailed = false;
  // Without a validator nothing proves that the kept bytes are of the server's file.
  if (t->position.received > 0 && t->position.validator.empty()) StartOver(t);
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

  if (t->rangeStart == -1) StartOver(t);  // no range: every attempt fetches the whole body
  if (t->file && fseeko(t->file, off_t(t->position.received), SEEK_SET) != 0) t->position.writeFailed = true;
  t->attemptHandle = handle;
  t->bodyUse = TransferBodyUse::Undecided;
  t->answerBase = t->position.received;
  ApplyOptions(handle, t, address);

  if (TransferHandleRecord* record = handleRecord(handle); record && record->multi) {
    // The stack's owner drives the transfer from here.
    curl_multi_remove_handle(record->multi, handle);
    curl_multi_add_handle(record->multi, handle);
    record->attached = t;
    return true;
  }

  TransferHandleRecord* headersRecord = handleRecord(handle);
  curl_slist* resumeHeaders = ResumeHeaders(headersRecord, t);
  if (resumeHeaders) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, resumeHeaders);
  int64_t requested = RequestedStart(t);
  CURLcode performed = curl_easy_perform(handle);
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
  if (resumeHeaders) {
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headersRecord ? headersRecord->headers : nullptr);
    curl_slist_free_all(resumeHeaders);
  }

  if (IsFollowedRedirectCode(code)) {
    char* location = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
    TransferHandleRecord* record = location ? EnsureRecord(handle) : nullptr;
    if (record) {
      char16_t target[kUrlBytes] = {};
      AnsiToUnicode(target, kUrlBytes, location);
      if (rememberRedirect(record, t->url, target)) {
        StartOver(t);
        t->handle = handle;
        if (createdHere) t->ownsHandle = true;
        return runTransferOnce(t);
      }
    }
  }

  if (code == 416 && t->position.received > 0 && t->rangeEnd == -1) {
    // The resume offset lies at or past the end of the server's file: either
    // every byte is here already, or the file shrank and the download begins anew.
    if (UnsatisfiedRangeTotal(handle) == requested) code = 200;
    else StartOver(t);
  }
  if (t->buffer && !t->chunks.MoveTo(*t->buffer)) StartOver(t);
  if (performed == CURLE_OK) publishProgress(t->progress, IsHttpError(code) ? 0.0f : 1.0f);
  if (createdHere || t->ownsHandle) LogFinish(handle, code);
  if (createdHere && !t->ownsHandle) freeTransferHandle(handle);
  return performed == CURLE_OK && !IsHttpError(code) && !t->position.writeFailed;
}

void freeWebTransfer(WebTransfer* t) {
  if (t == nullptr) return;
  if (t->file && std::fclose(t->file) != 0) t->position.writeFailed = true;
  t->file = nullptr;
  if (t->report) *t->report = t->position;
  if (t->ownsHandle) freeTransferHandle(t->handle);
  delete t;
}

}  // namespace Nivra
