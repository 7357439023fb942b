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

// The file a "GET /name HTTP/1.1" asks for: a plain name of the served directory, or empty.
std::string RequestedFile(const std::string& request) {
  if (!request.starts_with("GET /")) return "";
  const size_t end = request.find_first_of(" ?", 5);
  const std::string name = request.substr(5, end == std::string::npos ? 0 : end - 5);
  const bool plain = !name.empty() && name.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") == std::string::npos;
  return plain && name.find("..") == std::string::npos ? name : "";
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
      std::string body, status = "404 Not Found", type = "text/plain";
      const std::string name = RequestedFile(request);
      if (!name.empty()) {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        if (in) {
          std::ostringstream bytes;
          bytes << in.rdbuf();
          body = bytes.str();
          status = "200 OK";
          type = name.ends_with(".json") ? "application/json" : "text/html; charset=utf-8";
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

// The text between `open` (from `at`) and the next `close`; `at` moves past it.
std::string Between(const std::string& s, size_t& at, const std::string& open,
                    const std::string& close) {
  size_t b = s.find(open, at);
  if (b == std::string::npos) {
    at = std::string::npos;
    return "";
  }
  b += open.size();
  size_t e = s.find(close, b);
  at = e == std::string::npos ? std::string::npos : e + close.size();
  return s.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// The rows of the scores table the script added (the heading row has no cells).
std::vector<Row> TableRows(const std::string& dom) {
  std::vector<Row> rows;
  for (size_t at = 0;;) {
    std::string row = Between(dom, at, "<tr><td>", "</td></tr>");
    if (at == std::string::npos) break;
    size_t c = 0;
    std::string rank = row.substr(0, row.find("</td>"));
    std::string alias = Between(row, c, "</td><td>", "</td><td>");
    std::string points = c == std::string::npos ? "" : row.substr(c);
    rows.emplace_back(rank, alias, points);
  }
  return rows;
}

std::string About(const std::string& dom) {
  size_t at = 0;
  return Between(dom, at, "<p id=\"about\">", "</p>");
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
  UpdateTopTen(h.door, 5000, "razor", 3);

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
