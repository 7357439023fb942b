// The web page that shows the scores, in a real headless browser: the page and the JSON the
// game writes are served over loopback HTTP, as a BBS's web server would, and the browser's
// finished document is read back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bulletin/topten.h"
#include "kit/door_harness.h"
#include "platform/scores_json.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

// The browser: Debian's headless shell, or the full browser run headless.
std::string FindBrowser() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::vector<std::string> found;
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium-headless-shell", "chromium"}) {
      std::string p = dir + "/" + name;
      if (access(p.c_str(), X_OK) == 0) found.push_back(p);
    }
  }
  for (const std::string& p : found) {
    if (p.ends_with("chromium-headless-shell")) return p;
  }
  return found.empty() ? "" : found.front();
}

// A loopback web server for one directory: GET of a file there, 404 for anything else.
class LoopbackWebServer {
 public:
  explicit LoopbackWebServer(std::string root) : root_(std::move(root)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackWebServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  std::string Url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
  }

 private:
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      std::smatch m;
      std::string body, status = "404 Not Found", type = "text/plain";
      static const std::regex get(R"(^GET /([A-Za-z0-9._-]+)[? ])");
      if (std::regex_search(request, m, get)) {
        std::ifstream in(root_ + "/" + m[1].str(), std::ios::binary);
        if (in) {
          std::ostringstream bytes;
          bytes << in.rdbuf();
          body = bytes.str();
          status = "200 OK";
          type = m[1].str().ends_with(".json") ? "application/json" : "text/html; charset=utf-8";
        }
      }
      std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                          "\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
      for (size_t sent = 0; sent < reply.size();) {
        ssize_t n = write(c, reply.data() + sent, reply.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      close(c);
    }
  }

  std::string root_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The document the browser built from the page once its scripts have run.
std::string BrowserDom(const std::string& url) {
  const std::string browser = FindBrowser();
  EXPECT_NE(browser, "") << "no headless browser: `make test` installs chromium-headless-shell";
  if (browser.empty()) return "";
  testing::TempDir profile;
  testing::ChildOptions options;
  options.args = {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--user-data-dir=" + profile.path(), "--virtual-time-budget=10000",
                  "--dump-dom", url};
  options.timeout_ms = 60000;
  testing::ChildResult r = testing::RunWithPipes(browser, profile.path(), "", options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return r.out;
}

using Row = std::tuple<std::string, std::string, std::string>;

std::vector<Row> TableRows(const std::string& dom) {
  std::vector<Row> rows;
  static const std::regex row(R"(<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>)");
  for (std::sregex_iterator it(dom.begin(), dom.end(), row), end; it != end; ++it) {
    rows.emplace_back((*it)[1], (*it)[2], (*it)[3]);
  }
  return rows;
}

std::string About(const std::string& dom) {
  std::smatch m;
  static const std::regex about(R"re(<p id="about">([^<]*)</p>)re");
  return std::regex_search(dom, m, about) ? m[1].str() : "";
}

class ScoresPageTest : public ::testing::Test {
 protected:
  ScoresPageTest() {
    std::filesystem::copy_file(testing::SourceDir() + "/docs/scores.html", h.dir / "scores.html");
    h.RemoteCaller();
    h.door.cs().ProgramName = "Asphalt Kings";
    h.door.BaseName = "asphalt";
  }
  testing::DoorHarness h;
};

TEST_F(ScoresPageTest, TheBrowserShowsTheTopTenTheGameWrote) {
  std::string score = "asphalt.BLT\r\n 48211 ,Se\xA4or <b>Smoky</b>\r\n 900 ,Viper\r\n";
  for (int i = 0; i < 8; ++i) score += "0,NO NAME\r\n";
  h.dir.Write("asphalt.BUL", score);
  h.dir.Write("lastwin.dat", "\"Viper               \"\r\n");
  h.door.cs().UserName = "razor";
  UpdateTopTen(h.door, 5000, 3);

  LoopbackWebServer web(h.dir.path());
  std::string dom = BrowserDom(web.Url("scores.html"));
  // The alias arrives as text, never as markup.
  EXPECT_EQ(TableRows(dom), (std::vector<Row>{{"1", "Se\xC3\xB1or &lt;b&gt;Smoky&lt;/b&gt;", "48211"},
                                              {"2", "Razor", "5000"},
                                              {"3", "Viper", "900"}}))
      << dom;
  EXPECT_EQ(About(dom), "3 players. Last winner: Viper. Updated 2026-12-12 14:00:00.") << dom;
}

TEST_F(ScoresPageTest, AfterAResetThePageSaysThereAreNoPlayers) {
  ScoresSnapshot empty;
  empty.game = "Asphalt Kings";
  empty.written = {2026, 12, 13, 7, 5, 9};
  h.dir.Write("asphalt.json", FormatScoresJson(empty));

  LoopbackWebServer web(h.dir.path());
  std::string dom = BrowserDom(web.Url("scores.html"));
  EXPECT_TRUE(TableRows(dom).empty()) << dom;
  EXPECT_EQ(About(dom), "0 players. Last winner: no one yet. Updated 2026-12-13 07:05:09.") << dom;

  // Without the file the page says so instead of waiting for ever.
  std::filesystem::remove(h.dir / "asphalt.json");
  EXPECT_EQ(About(BrowserDom(web.Url("scores.html"))), "The scores cannot be read right now.");
}

}  // namespace
}  // namespace ak
