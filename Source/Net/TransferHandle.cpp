#include "Net/TransferHandle.h"

#include <mutex>
#include <new>

#include "Common/StringEncoding.h"

namespace Nivra {

namespace {

constexpr long kConnectTimeout = 5000;  // libcurl counts this option in seconds
constexpr int32_t kHeaderBytes = 1024;

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AppendHeader(TransferHandleRecord* record, const char* line) {
  curl_slist* list = curl_slist_append(record->headers, line);
  if (list == nullptr) return false;
  record->headers = list;
  return true;
}

}  // namespace

TransferHandle* createTransferHandle(bool withMulti) {
  InitializeCurlOnce();
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return nullptr;
  TransferHandleRecord* record = new (std::nothrow) TransferHandleRecord;
  if (record == nullptr) {
    curl_easy_cleanup(handle);
    return nullptr;
  }
  curl_easy_setopt(handle, CURLOPT_PRIVATE, record);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeout);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "libcurl-agent/1.0");
  if (!AppendHeader(record, "Accept: */*") || !AppendHeader(record, "Connection: Keep-Alive") ||
      (withMulti && (record->multi = curl_multi_init()) == nullptr)) {
    freeTransferHandle(handle);
    return nullptr;
  }
  return handle;
}

TransferHandleRecord* handleRecord(TransferHandle* handle) {
  if (handle == nullptr) return nullptr;
  char* data = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_PRIVATE, &data) != CURLE_OK) return nullptr;
  return reinterpret_cast<TransferHandleRecord*>(data);
}

void addTransferHeader(TransferHandle* handle, Text line) {
  TransferHandleRecord* record = handleRecord(handle);
  if (record == nullptr || line == nullptr || line[0] == 0) return;
  char narrow[kHeaderBytes] = {};
  UnicodeToAnsi(narrow, kHeaderBytes, line);
  AppendHeader(record, narrow);
}

void setHandleOwner(TransferHandle* handle, TaskThread* thread) {
  if (TransferHandleRecord* record = handleRecord(handle)) record->ownerThread = thread;
}

void freeTransferHandle(TransferHandle* handle) {
  if (handle == nullptr) return;
  TransferHandleRecord* record = handleRecord(handle);
  if (record) {
    curl_slist_free_all(record->headers);
    if (record->multi) {
      curl_multi_remove_handle(record->multi, handle);
      curl_multi_cleanup(record->multi);
    }
    delete record;
  }
  curl_easy_cleanup(handle);
}

const String* rememberedRedirect(TransferHandleRecord* record, Text address) {
  if (record == nullptr) return nullptr;
  for (const RedirectEntry& entry : record->redirects)
    if (entry.source == address && !entry.targets.empty()) return &entry.targets.back();
  return nullptr;
}

bool rememberRedirect(TransferHandleRecord* record, Text source, Text target) {
  for (RedirectEntry& entry : record->redirects) {
    if (entry.source != source) continue;
    if (int32_t(entry.targets.size()) >= _MAX_REDIRECT_TARGETS) return false;
    entry.targets.emplace_back(target);
    return true;
  }
  record->redirects.push_back(RedirectEntry{String(source), {String(target)}});
  return true;
}

}  // namespace Nivra
