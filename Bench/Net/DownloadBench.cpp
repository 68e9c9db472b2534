// Helper of download_bench.sh.
//   nivra_net_download_bench serve FILE PORTFILE : serves FILE at /file on a free
//       port of 127.0.0.1 and writes the port into PORTFILE; runs until killed.
//   nivra_net_download_bench fetch URL : downloads URL into memory with the
//       download service (asynchronous task, as the launcher does) and prints
//       "bytes seconds MiB/s peak-rss-MiB".
#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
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

int Fetch(const char* url) {
  char16_t* wide = Nivra::Utf8ToUnicode(nullptr, 0, url);
  Nivra::MemoryBuffer buffer;
  float progress = 0;
  auto start = std::chrono::steady_clock::now();
  Nivra::TaskThread* task = Nivra::downloadToBuffer(wide, &buffer, 0, 0, -1, nullptr, nullptr, &progress);
  delete[] wide;
  while (Nivra::readProgress(&progress) < 1.0f) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Nivra::freeTaskThread(task);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d %.3f %.1f %.1f\n", buffer.Size(), seconds, buffer.Size() / seconds / 1048576.0,
              usage.ru_maxrss / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "serve") return Serve(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "fetch") return Fetch(argv[2]);
  std::fprintf(stderr, "usage: %s serve FILE PORTFILE | fetch URL\n", argv[0]);
  return 2;
}
