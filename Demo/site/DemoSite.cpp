#include "DemoSite.h"
#include "SitePlugins.h"
#include "SiteHall.h"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "Common/Compression.h"
#include "Common/Digest.h"
#include "Common/MemoryBuffer.h"
#include "SiteUpdate.h"

namespace DemoSite {

namespace {

std::atomic<bool> gStopping{false};
std::mutex gPrintLock;

void PrintLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(gPrintLock);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The game servers of the demo: the plain page, the page whose parameters sit
// in a frame of another origin, and a page under maintenance that offers one
// parameter only (the launcher reloads it until the player leaves).
struct GameServer {
  const char* sid;
  const char* name;
  const char* page;
};
constexpr GameServer kServers[] = {
    {"1001", "Server 1", "/game.html"},
    {"1002", "Server 2 (framed)", "/framed.html"},
    {"1003", "Server 3 (maintenance)", "/game_partial.html"},
};

const GameServer* FindServer(const std::string& sid) {
  for (const GameServer& server : kServers)
    if (sid == server.sid) return &server;
  return nullptr;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (uint8_t(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
         "</title>\n<style>body{background:#10141c;color:#e0d2b0;font:15px sans-serif;margin:24px}"
         "a{color:#e8b978}h1{font-size:22px;color:#f0d890}input,button{font-size:15px;margin:4px 0}"
         "li{margin:10px 0}.note{color:#a89878;font-size:13px}.error{color:#ff8060}</style></head>\n<body>" +
         body + "</body></html>\n";
}

bool AddressIn(const AddressSet& set, const std::string& address) {
  return set.count("all") != 0 || set.count(address) != 0;
}

std::string JoinSet(const AddressSet& set) {
  std::string out;
  for (const std::string& item : set) out += (out.empty() ? "" : ",") + item;
  return out.empty() ? "-" : out;
}

AddressSet SplitSet(const std::string& text) {
  AddressSet set;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ','))
    if (!item.empty()) set.insert(item);
  return set;
}

std::string NewToken() {
  static std::random_device device;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  static const char digits[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += digits[device() % 16];
  return token;
}

std::string Narrow(const Nivra::String& text) { return std::string(text.Buffer(), text.Buffer() + text.Length()); }

// The usual MD5 text (as md5sum prints it): the info query's sign.
std::string Md5Text(const std::string& bytes) {
  return Narrow(Nivra::FormatDigestBytes(Nivra::DigestOnce(bytes.data(), bytes.size())));
}

// The engine's digest of a file (as `nivra-tool digest` prints it): the
// launcher compares the downloaded module's digest in this form with "libmd5".
// It is not the usual MD5 of the bytes: a file that ends on a block boundary
// gets no padding block.
std::string EngineDigestText(const std::string& bytes) {
  return Narrow(Nivra::FormatDigest(Nivra::DigestStart(bytes.data(), bytes.size())));
}

class Site {
 public:
  explicit Site(const SiteOptions& options) : mOptions(options), mFaults(options.faults) {}

  bool LoadModule(std::string* error);
  void SetPort(int port) { mPort = port; }
  void Install(httplib::Server& server);
  void PrintBanner() const;

 private:
  std::string Platform() const { return "http://127.0.0.1:" + std::to_string(mPort); }
  std::string GameHost() const { return "http://localhost:" + std::to_string(mPort); }
  std::string FrameHost() const { return "http://127.0.0.2:" + std::to_string(mPort); }
  std::string LoginPage() const { return Platform() + "/gamelogin_m.html?src="; }
  std::string ServerList() const { return Platform() + "/zonelist_m.html?src="; }
  std::string GamePage(const GameServer& server) const {
    return GameHost() + server.page + "?sid=" + server.sid + "&skey=S" + server.sid;
  }

  bool LoggedIn(const httplib::Request& request);
  std::string GameParams(const GameServer& server, bool complete) const;
  std::string LoginForm(const httplib::Request& request, const std::string& message) const;
  void ServeModule(const httplib::Request& request, httplib::Response& response);
  void ServeInfo(const httplib::Request& request, httplib::Response& response);
  void ServeControl(const httplib::Request& request, httplib::Response& response);
  void InstallPlatformPages(httplib::Server& server);
  void InstallGamePages(httplib::Server& server);

  SiteOptions mOptions;
  int mPort = 0;
  std::mutex mLock;  // guards the faults and the sessions
  Faults mFaults;
  std::set<std::string> mSessions;
  std::string mModuleDigest;  // the engine's digest text of the module as the game runs it
  std::string mModuleBody, mWrongBody;  // as served: raw or packed; one byte changed
};

bool Site::LoadModule(std::string* error) {
  bool ok = false;
  std::string raw = ReadFile(mOptions.modulePath, &ok);
  if (!ok || raw.empty()) {
    *error = "cannot read the loader module " + mOptions.modulePath;
    return false;
  }
  mModuleDigest = EngineDigestText(raw);
  std::string wrong = raw;
  wrong.back() = char(wrong.back() ^ 0xFF);
  auto pack = [&](std::string& bytes) {
    if (mOptions.packMethod < 0) return true;
    Nivra::MemoryBuffer buffer;
    if (!buffer.Assign(bytes.data(), int32_t(bytes.size()), 1) || !Nivra::CompressBuffer(buffer, mOptions.packMethod))
      return false;
    bytes.assign(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.Size()));
    return true;
  };
  if (!pack(raw) || !pack(wrong)) {
    *error = "cannot pack the loader module";
    return false;
  }
  mModuleBody = std::move(raw);
  mWrongBody = std::move(wrong);
  return true;
}

void Site::PrintBanner() const {
  PrintLine("demo login: user " + mOptions.user + ", password " + mOptions.password);
  PrintLine("login page: " + LoginPage());
  PrintLine("server list: " + ServerList());
  PrintLine("game pages: " + GameHost() + "/game.html, " + GameHost() + "/framed.html (parameters from " +
            FrameHost() + ")");
  PrintLine("loader module: " + GameHost() + "/lod/nivra3d.lod, digest " + mModuleDigest +
            (mOptions.packMethod < 0 ? "" : mOptions.packMethod ? ", packed 7z" : ", packed zip"));
  PrintLine("faults: stall " + JoinSet(mFaults.stall) + ", drop " + JoinSet(mFaults.drop) + ", wrong digest " +
            JoinSet(mFaults.wrongDigest) + " (change with " + Platform() + "/control)");
}

bool Site::LoggedIn(const httplib::Request& request) {
  std::string cookies = request.get_header_value("Cookie");
  std::lock_guard<std::mutex> lock(mLock);
  size_t at = 0;
  while ((at = cookies.find("session=", at)) != std::string::npos) {
    at += 8;
    std::string token = cookies.substr(at, cookies.find(';', at) - at);
    if (mSessions.count(token) != 0) return true;
  }
  return false;
}

std::string Site::LoginForm(const httplib::Request& request, const std::string& message) const {
  std::string channel;
  if (request.has_param("eno"))
    channel = "<p class=\"note\">Channel " + EscapeHtml(request.get_param_value("eno")) + ", adapter " +
              EscapeHtml(request.get_param_value("mac")) + "</p>";
  return Page("Vurn Online - login",
              "<h1>Vurn Online</h1>" + channel + (message.empty() ? "" : "<p class=\"error\">" + message + "</p>") +
                  "<form method=\"post\" action=\"/login\">"
                  "<p>Account<br><input id=\"user\" name=\"user\" autofocus></p>"
                  "<p>Password<br><input id=\"password\" name=\"password\" type=\"password\"></p>"
                  "<p><button id=\"login\" type=\"submit\">Log in</button></p></form>"
                  "<p class=\"note\">Demo account: " +
                  EscapeHtml(mOptions.user) + " / " + EscapeHtml(mOptions.password) +
                  ". No account? <a href=\"/idreg\">Register</a></p>");
}

std::string Site::GameParams(const GameServer& server, bool complete) const {
  std::string port = std::to_string(mPort);
  std::string params = "<param name=\"liburl\" value=\"" + GameHost() + "/lod/nivra3d.lod\">\n";
  if (!complete) return params;
  return params + "<param name=\"libmd5\" value=\"" + mModuleDigest +
         "\">\n"
         "<param name=\"size\" value=\"64\">\n"
         "<param name=\"param1\" value=\"server=" +
         server.sid + "\">\n<param name=\"param2\" value=\"player=" + mOptions.user +
         "\">\n<param name=\"param3\" value=\"cdnip=127.0.0.2:" + port + "|127.0.0.3:" + port +
         "\">\n"
         // What the demo game's keys R, V and K send to the launcher.
         "<param name=\"param4\" value=\"refreshurl=" +
         GamePage(server) + "\">\n<param name=\"param5\" value=\"video=100,100,480,300,Trailer," + Platform() +
         "/video.html\">\n<param name=\"param6\" value=\"kick=back_login\">\n";
}

void Site::ServeModule(const httplib::Request& request, httplib::Response& response) {
  bool stall, drop, wrong;
  {
    std::lock_guard<std::mutex> lock(mLock);
    stall = AddressIn(mFaults.stall, request.local_addr);
    drop = AddressIn(mFaults.drop, request.local_addr);
    wrong = AddressIn(mFaults.wrongDigest, request.local_addr);
  }
  // Logged on arrival: a stalled request is logged as served only when it ends.
  PrintLine("module request " + request.local_addr + (stall ? " stalls" : drop ? " drops" : wrong ? " wrong digest" : ""));
  const std::string& body = wrong ? mWrongBody : mModuleBody;
  const size_t half = body.size() / 2;
  response.set_content_provider(
      body.size(), "application/octet-stream",
      [&body, stall, drop, half](size_t offset, size_t length, httplib::DataSink& sink) {
        if (stall) {
          // Headers only: the body never comes while the client waits.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          return !gStopping && sink.is_writable();
        }
        if (drop && offset >= half) return false;  // the connection closes half way
        size_t end = drop ? std::min(offset + length, half) : offset + length;
        end = std::min(end, offset + size_t(64 * 1024));
        return sink.write(body.data() + offset, end - offset);
      });
}

void Site::ServeInfo(const httplib::Request& request, httplib::Response& response) {
  const std::string pageKey = request.get_param_value("skey");
  std::string answer;
  if (request.get_param_value("gkey") != mOptions.gameKey || request.get_param_value("type") != "im") {
    answer = "{\"errno\":3,\"msg\":\"unknown game or query type\"}";
  } else if (request.get_param_value("sign") != InfoSign(mOptions.gameKey, pageKey, mOptions.signSecret)) {
    answer = "{\"errno\":1,\"msg\":\"bad sign\"}";
  } else if (!LoggedIn(request)) {
    answer = "{\"errno\":2,\"msg\":\"not logged in\"}";
  } else {
    const GameServer* current = FindServer(pageKey.size() > 1 ? pageKey.substr(1) : "");
    // "data" comes first and holds no object: the short reading takes the
    // first object after the opening brace.
    answer = "{\"errno\":0,\"data\":{\"url\":" + JsonText(Platform() + "/im.html?skey=" + pageKey) +
             ",\"nick\":" + JsonText(mOptions.user) + ",\"server\":" + JsonText(current ? current->name : "") +
             ",\"logindone\":" + JsonText(ServerList()) + "},\"servers\":[";
    for (const GameServer& server : kServers)
      answer += std::string(&server == kServers ? "" : ",") + "{\"name\":" + JsonText(server.name) +
                ",\"url\":" + JsonText(GamePage(server)) + "}";
    answer += "]}";
  }
  PrintLine("info query for page key " + pageKey + ": " + answer.substr(0, answer.find(',')) + "}");
  response.set_content(answer, "application/json; charset=utf-8");
}

void Site::ServeControl(const httplib::Request& request, httplib::Response& response) {
  if (request.remote_addr.rfind("127.", 0) != 0 && request.remote_addr != "::1") {
    response.status = 403;
    return;
  }
  std::lock_guard<std::mutex> lock(mLock);
  if (request.has_param("stall")) mFaults.stall = SplitSet(request.get_param_value("stall"));
  if (request.has_param("drop")) mFaults.drop = SplitSet(request.get_param_value("drop"));
  if (request.has_param("wrongdigest")) mFaults.wrongDigest = SplitSet(request.get_param_value("wrongdigest"));
  response.set_content("stall " + JoinSet(mFaults.stall) + "\ndrop " + JoinSet(mFaults.drop) + "\nwrongdigest " +
                           JoinSet(mFaults.wrongDigest) + "\n",
                       "text/plain");
}

void Site::InstallPlatformPages(httplib::Server& server) {
  // The login site: also the logout address, so arriving here ends the session.
  server.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
    std::string cookies = request.get_header_value("Cookie");
    {
      std::lock_guard<std::mutex> lock(mLock);
      for (auto it = mSessions.begin(); it != mSessions.end();)
        it = cookies.find("session=" + *it) != std::string::npos ? mSessions.erase(it) : std::next(it);
    }
    response.set_header("Set-Cookie", "session=; Path=/; Max-Age=0; HttpOnly");
    response.set_content(Page("Vurn Online", "<h1>Vurn Online</h1><p>You are logged out.</p><p><a id=\"login\" href=\"" +
                                                 LoginPage() + "\">Log in again</a></p>"),
                         "text/html; charset=utf-8");
  });
  server.Get("/gamelogin_m.html", [this](const httplib::Request& request, httplib::Response& response) {
    if (LoggedIn(request)) return response.set_redirect(ServerList());
    response.set_content(LoginForm(request, ""), "text/html; charset=utf-8");
  });
  server.Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
    if (request.get_param_value("user") != mOptions.user || request.get_param_value("password") != mOptions.password) {
      response.set_content(LoginForm(request, "Wrong account or password."), "text/html; charset=utf-8");
      return;
    }
    std::string token = NewToken();
    {
      std::lock_guard<std::mutex> lock(mLock);
      mSessions.insert(token);
    }
    response.set_header("Set-Cookie", "session=" + token + "; Path=/; HttpOnly");
    response.set_redirect(ServerList());
  });
  server.Get("/zonelist_m.html", [this](const httplib::Request& request, httplib::Response& response) {
    if (!LoggedIn(request)) return response.set_redirect(LoginPage());
    std::string list;
    for (const GameServer& game : kServers)
      list += std::string("<li><a id=\"server") + game.sid + "\" href=\"/game_login.php?sid=" + game.sid + "\">" +
              game.name + "</a></li>";
    response.set_content(Page("Vurn Online - servers", "<h1>Choose a server</h1><ul>" + list +
                                                           "</ul><p><a href=\"/external.html\">Talk to the launcher</a> &middot; <a href=\"/\">Log out</a></p>"),
                         "text/html; charset=utf-8");
  });
  // The game login handler: checks the session and sends the player on to
  // the game page of the chosen server.
  server.Get("/game_login.php", [this](const httplib::Request& request, httplib::Response& response) {
    if (!LoggedIn(request)) return response.set_redirect(LoginPage());
    const GameServer* game = FindServer(request.get_param_value("sid"));
    if (game == nullptr) {
      response.status = 404;
      response.set_content(Page("Unknown server", "<h1>No such server</h1><p><a href=\"" + ServerList() +
                                                      "\">Back to the server list</a></p>"),
                           "text/html; charset=utf-8");
      return;
    }
    response.set_redirect(GamePage(*game));
  });
  server.Get("/dl", [](const httplib::Request& request, httplib::Response& response) {
    std::string package = EscapeHtml(request.get_param_value("s"));
    response.set_content(Page("Vurn Online - download", "<h1>Download " + package + "</h1><p>Thank you for downloading package <b>" +
                                                            package + "</b>. Log in from the official site to play.</p>"),
                         "text/html; charset=utf-8");
  });
  server.Get("/idreg", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(Page("Vurn Online - register",
                              "<h1>Register</h1><form method=\"post\" action=\"/idreg\"><p>Account<br><input name=\"user\">"
                              "</p><p><button type=\"submit\">Register</button></p></form>"),
                         "text/html; charset=utf-8");
  });
  server.Post("/idreg", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(Page("Vurn Online - register", "<h1>Registered</h1><p>Account " +
                                                            EscapeHtml(request.get_param_value("user")) +
                                                            " noted (the demo keeps no accounts).</p>"),
                         "text/html; charset=utf-8");
  });
  const struct {
    const char* path;
    const char* title;
    const char* text;
  } plain[] = {
      {"/index.html", "Official site", "News, patch notes and events of Vurn Online."},
      {"/forum/index.html", "Forum", "Talk with other players."},
      {"/pay", "Payment", "Top up your account (the demo takes no money)."},
      {"/cs/create", "Customer service", "Describe your problem and we will answer."},
      {"/gameinfo.html", "About the game", "Vurn Online is a 3D game played in its own window."},
      {"/im.html", "VIP line", "A game master is with you."},
      {"/video.html", "Video", "The game's trailer would play here."},
  };
  for (const auto& page : plain) {
    std::string html = Page(page.title, std::string("<h1>") + page.title + "</h1><p>" + page.text + "</p>");
    server.Get(page.path, [html](const httplib::Request&, httplib::Response& response) {
      response.set_content(html, "text/html; charset=utf-8");
    });
  }
  server.Get("/channel", [](const httplib::Request& request, httplib::Response& response) {
    PrintLine("channel report: app " + request.get_param_value("app") + ", eno " + request.get_param_value("eno") +
              ", mac " + request.get_param_value("mac"));
    response.set_content("ok", "text/plain");
  });
  server.Get("/geturl", [this](const httplib::Request& request, httplib::Response& response) {
    ServeInfo(request, response);
  });
  server.Get(R"(/client/.*)", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("no newer launcher", "text/plain");
  });
  server.Get("/external.html", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        Page("Launcher calls",
             "<h1>Talking to the launcher</h1><p id=\"ismc\"></p>"
             "<p><button id=\"newmsg\" onclick=\"window.external.getNewMsg()\">New message</button> "
             "<button id=\"gsname\" onclick=\"window.external.getGsName('Server 1')\">Set server name</button> "
             "<button id=\"console\" onclick=\"window.external.consoleMsg('hello from the page')\">Console "
             "message</button></p><script>document.getElementById('ismc').textContent = "
             "(window.external && window.external.ismc) ? 'Inside the launcher.' : 'In a plain browser.';</script>"),
        "text/html; charset=utf-8");
  });
  server.Get("/control", [this](const httplib::Request& request, httplib::Response& response) {
    ServeControl(request, response);
  });
}

void Site::InstallGamePages(httplib::Server& server) {
  server.Get("/game.html", [this](const httplib::Request& request, httplib::Response& response) {
    const GameServer* game = FindServer(request.get_param_value("sid"));
    if (game == nullptr) game = &kServers[0];
    response.set_content(Page(std::string("Vurn Online - ") + game->name,
                              std::string("<h1>") + game->name + "</h1><p>The game starts in the launcher.</p>" +
                                  GameParams(*game, true) + "<p><a href=\"" + ServerList() +
                                  "\">Back to the server list</a></p>"),
                         "text/html; charset=utf-8");
  });
  // The parameters of this page come from a frame of another origin.
  server.Get("/framed.html", [this](const httplib::Request& request, httplib::Response& response) {
    std::string sid = EscapeHtml(request.get_param_value("sid"));
    response.set_content(Page("Vurn Online - framed", "<h1>Server 2</h1><iframe width=\"400\" height=\"80\" src=\"" +
                                                          FrameHost() + "/gameframe.html?sid=" + sid + "\"></iframe>"),
                         "text/html; charset=utf-8");
  });
  server.Get("/gameframe.html", [this](const httplib::Request& request, httplib::Response& response) {
    const GameServer* game = FindServer(request.get_param_value("sid"));
    if (game == nullptr) game = &kServers[1];
    response.set_content(Page("parameters", "<p>Game parameters</p>" + GameParams(*game, true)),
                         "text/html; charset=utf-8");
  });
  server.Get("/game_partial.html", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(Page("Vurn Online - maintenance", "<h1>Server 3</h1><p>This server is under maintenance.</p>" +
                                                                GameParams(kServers[2], false) + "<p><a href=\"" +
                                                                ServerList() + "\">Back to the server list</a></p>"),
                         "text/html; charset=utf-8");
  });
  server.Get("/lod/nivra3d.lod", [this](const httplib::Request& request, httplib::Response& response) {
    ServeModule(request, response);
  });
}

void Site::Install(httplib::Server& server) {
  // Stalled downloads hold a worker each; keep room for the pages.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    PrintLine("request " + request.local_addr + " " + request.method + " " + request.path + " -> " +
              std::to_string(response.status) + " host " + request.get_header_value("Host") +
              (request.get_header_value("Cookie").find("session=") != std::string::npos ? " with session" : ""));
  });
  InstallUpdateRoutes(server);  // before the platform's 404 for /client/
  InstallPlatformPages(server);
  InstallGamePages(server);
  InstallPluginPages(server);
  InstallHallPages(server);
}

bool TakeValue(int argc, char** argv, int* i, std::string* value, std::string* error) {
  if (*i + 1 >= argc) {
    *error = std::string(argv[*i]) + " needs a value";
    return false;
  }
  *value = argv[++*i];
  return true;
}

}  // namespace

std::string InfoSign(const std::string& gameKey, const std::string& pageKey, const std::string& secret) {
  return Md5Text(gameKey + pageKey + "im" + secret);
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool ParseOptions(int argc, char** argv, SiteOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    if (arg == "--pack" || arg == "--pack-7z") {
      options->packMethod = arg == "--pack" ? 0 : 1;
      continue;
    }
    if (!TakeValue(argc, argv, &i, &value, error)) return false;
    if (arg == "--address") options->address = value;
    else if (arg == "--port") options->port = std::atoi(value.c_str());
    else if (arg == "--module") options->modulePath = value;
    else if (arg == "--stall") options->faults.stall.insert(value);
    else if (arg == "--drop") options->faults.drop.insert(value);
    else if (arg == "--wrong-digest") options->faults.wrongDigest.insert(value);
    else if (arg == "--game-key") options->gameKey = value;
    else if (arg == "--sign-secret") options->signSecret = value;
    else if (arg == "--user") options->user = value;
    else if (arg == "--password") options->password = value;
    else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  if (options->modulePath.empty()) {
    *error = "--module FILE is required";
    return false;
  }
  if (options->port < 0 || options->port > 65535) {
    *error = "--port must be 0 to 65535";
    return false;
  }
  return true;
}

int RunSite(const SiteOptions& options) {
  Site site(options);
  std::string error;
  if (!site.LoadModule(&error)) {
    std::fprintf(stderr, "nivra-demo-site: %s\n", error.c_str());
    return 1;
  }
  // Signals are taken by sigwait below, never by the server threads.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // One server per address, all on the port the first one got; with port 0 a
  // port taken on one of the other addresses makes the whole set try again.
  const std::vector<std::string> extra = {"127.0.0.2", "127.0.0.3", "::1"};
  std::vector<std::unique_ptr<httplib::Server>> servers;
  int port = -1;
  for (int attempt = 0; attempt < 20 && port < 0; ++attempt) {
    servers.clear();
    auto first = std::make_unique<httplib::Server>();
    site.Install(*first);
    int got = options.port ? (first->bind_to_port(options.address.c_str(), options.port) ? options.port : -1)
                           : first->bind_to_any_port(options.address.c_str());
    if (got <= 0) break;
    servers.push_back(std::move(first));
    bool all = true;
    for (const std::string& address : extra) {
      auto server = std::make_unique<httplib::Server>();
      site.Install(*server);
      if (server->bind_to_port(address.c_str(), got)) servers.push_back(std::move(server));
      else if (address != "::1") all = false;  // a system without IPv6 loopback serves localhost on 127.0.0.1
    }
    if (all) port = got;
    else if (options.port) break;
  }
  if (port < 0) {
    std::fprintf(stderr, "nivra-demo-site: cannot listen on %s, 127.0.0.2 and 127.0.0.3 port %d\n",
                 options.address.c_str(), options.port);
    return 1;
  }
  site.SetPort(port);
  PrintLine(std::to_string(port));
  site.PrintBanner();

  std::vector<std::thread> threads;
  for (auto& server : servers) threads.emplace_back([&server] { server->listen_after_bind(); });
  int signal = 0;
  sigwait(&signals, &signal);
  gStopping = true;
  // stop() is lost on a server whose thread has not reached its loop yet (on
  // a busy machine a signal can come that early): each gets a moment to start.
  for (auto& server : servers)
    for (int waited = 0; !server->is_running() && waited < 2000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (auto& server : servers) server->stop();
  for (std::thread& thread : threads) thread.join();
  PrintLine("stopped");
  return 0;
}

std::string ReadFile(const std::string& path, bool* ok) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  *ok = bool(file) || file.eof();
  return bytes.str();
}

}  // namespace DemoSite
