// Helper of download_bench.sh.
//   nivra_net_download_bench serve FILE PORTFILE : serves FILE at /file on a free
//       port of 127.0.0.1 and writes the port into PORTFILE; runs until killed.
//   nivra_net_download_bench fetch URL [LIMIT_SECONDS] : downloads URL into
//       memory with the download service (asynchronous task, as the launcher
//       does) and prints "bytes seconds MiB/s peak-rss-MiB". A download that has
//       not completed within the limit (default 60 s) fails the run.
#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Common/StringEncoding.h"
#include "Net/WebTransfer.h"

namespace {

int Serve(const char* path, const char* portFile) {
  httplib::Server server;
  std::ifstream probe(path, std::ios::binary | std::ios::ate);
  if (!probe) return 1;
  size_t size = size_t(probe.tellg());
  server.Get("/file", [&](const httplib::Request&, httplib::Response& res) {
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    res.set_content_provider(size, "application/octet-stream",
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                               static thread_local std::string chunk(1 << 20, '\0');
                               size_t n = std::min(length, chunk.size());
                               file->seekg(std::streamoff(offset));
                               file->read(chunk.data(), std::streamsize(n));
                               return sink.write(chunk.data(), size_t(file->gcount()));
                             });
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::ofstream(portFile) << port << "\n";
  return server.listen_after_bind() ? 0 : 1;
}

int Fetch(const char* url, double limitSeconds) {
  char16_t* wide = Nivra::Utf8ToUnicode(nullptr, 0, url);
  Nivra::MemoryBuffer buffer;
  float progress = 0;
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::duration<double>(limitSeconds);
  Nivra::TaskThread* task = Nivra::downloadToBuffer(wide, &buffer, 0, 0, -1, nullptr, nullptr, &progress);
  delete[] wide;
  // The worker wakes this thread when the transfer ends; a download that keeps
  // failing is retried by the service until the limit.
  while (task && Nivra::readProgress(&progress) < 1.0f && std::chrono::steady_clock::now() < deadline)
    Nivra::waitForFinishedTask(task, 100);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool complete = Nivra::readProgress(&progress) >= 1.0f;
  Nivra::freeTaskThread(task);
  if (!complete) {
    std::fprintf(stderr, "download of %s did not complete within %.0f s\n", url, limitSeconds);
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d %.3f %.1f %.1f\n", buffer.Size(), seconds, buffer.Size() / seconds / 1048576.0,
              usage.ru_maxrss / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "serve") return Serve(argv[2], argv[3]);
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "fetch")
    return Fetch(argv[2], argc == 4 ? std::atof(argv[3]) : 60.0);
  std::fprintf(stderr, "usage: %s serve FILE PORTFILE | fetch URL [LIMIT_SECONDS]\n", argv[0]);
  return 2;
}
