// The demo as a visitor meets it: scripts/demo.sh indexes the sample site
// and its newsletters, serves them with lighttpd on a free loopback port,
// answers searches over HTTP and stops cleanly on an interrupt, as on
// Ctrl-C.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/cgi_runner.h"

namespace kerv {
namespace {

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  close(fd);
  return ntohs(addr.sin_port);
}

// One HTTP/1.0 GET; the whole response, or "" when nothing answers.
std::string HttpGet(int port, const std::string& path) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return std::string();
  }
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return std::string();
  }
  std::string response;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) response.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return response;
}

TEST(DemoServer, ServesSearchesOverHttpAndStopsOnInterrupt) {
  if (access("/usr/sbin/lighttpd", X_OK) != 0) GTEST_SKIP() << "lighttpd is not installed";
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  test::TempDir tmp;
  const std::string log = tmp.File("demo.log");
  const std::string script = std::string(KERV_SOURCE_DIR) + "/scripts/demo.sh";
  const std::string portText = std::to_string(port);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // a process group of its own, like a terminal's foreground job
    setenv("KERV_BUILD_DIR", KERV_BINARY_DIR, 1);
    setenv("KERV_DEMO_DIR", tmp.File("demo").c_str(), 1);
    freopen(log.c_str(), "w", stdout);
    dup2(fileno(stdout), 2);
    execl("/bin/bash", "bash", script.c_str(), portText.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  std::string page;
  for (int i = 0; i < 200 && page.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    page = HttpGet(port, "/search.cgi?kerv_query=cider");
  }
  EXPECT_NE(page.find("200 OK"), std::string::npos) << page << test::ReadFile(log);
  // Result links carry the words for kerv-highlight.js, and the results page
  // is the orchard's own page around the results.
  EXPECT_NE(page.find("<a href=\"http://127.0.0.1:" + portText +
                      "/recipes/farmhouse-cider.html?kerv_highlight=cider\" >Farmhouse"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<p class=\"site-name\"><a href=\"/index.html\">Ashgrove Community Orchard"),
            std::string::npos);
  // Japanese by its pairs, and French without its accents, on the news page
  // of the twin orchards.
  EXPECT_NE(HttpGet(port, "/search.cgi?kerv_query=%E5%A4%A9%E6%B0%97")  // 天気
                .find("今年の春は<span class=\"highlight\">天気</span>が良く"),
            std::string::npos);
  EXPECT_NE(HttpGet(port, "/search.cgi?kerv_query=cafe+cote")
                .find("Verger de la <span class=\"highlight\">Côte</span> in Normandy"),
            std::string::npos);
  // The pruning calendar, a PDF document among the guides, opens at the
  // page of the first match, with the viewer's search for the words.
  const std::string host = "http://127.0.0.1:" + portText;
  EXPECT_NE(HttpGet(port, "/search.cgi?kerv_query=silver")
                .find("<a href=\"" + host +
                      "/guides/pruning-calendar.pdf#page=3&search=&quot;silver&quot;\" >Pruning"),
            std::string::npos);
  // The newsletters have a search of their own: a page of an issue, its
  // picture, and the link that opens the issue framed around the line.
  const std::string issues = HttpGet(
      port, "/newsletter-search/search.cgi?kerv_query=egremont&UseEmbeddedWordMap=1&PDF_TYPE=Single");
  const std::size_t first = issues.find("<div class=\"result_block\">");
  ASSERT_NE(first, std::string::npos) << issues;
  EXPECT_EQ(issues.substr(first, issues.find("</div>\n</div>\n", first) + 14 - first),
            "<div class=\"result_block\">\n<div class=\"result_image\"><a href=\"" + host +
                "/newsletters/orchard-news-spring-2024.pdf\"  aria-hidden=\"true\" tabindex=\"-1\">"
                "<img src=\"./thumbs/orchard-news-spring-2024_Page_1.png\" alt=\"\" "
                "class=\"result_image\" /></a></div><div class=\"result_title\"><a href=\"" + host +
                "/newsletters/orchard-news-spring-2024.pdf#page=1&viewrect=0,0,500,500&highlight="
                "48,219,125,135\" >Orchard News - MARCH 5, 2024 - Page 1</a></div>\n"
                "<div class=\"description\">The spring newsletter of the Ashgrove Orchard Group "
                "code=orchard-news-spring-2024</div>\n<div class=\"context\">\n <b>...</b> friend: "
                "we count the bees on the Bramley and the <span class=\"highlight\">Egremont</span> "
                "Russet.  <b>...</b></div>\n</div>\n");
  EXPECT_NE(HttpGet(port, "/newsletter-search/thumbs/orchard-news-spring-2024_Page_1.png")
                .find("Content-Type: image/png"),
            std::string::npos);
  // The address of a page opens the whole issue at that page.
  EXPECT_NE(HttpGet(port, "/newsletters/orchard-news-spring-2024_Page_2.pdf")
                .find("Location: /newsletters/orchard-news-spring-2024.pdf#page=2\r\n"),
            std::string::npos);
  EXPECT_NE(HttpGet(port, "/kerv-highlight.js").find("200 OK"), std::string::npos);
  EXPECT_NE(HttpGet(port, "/guides/winter-pruning.html").find("200 OK"), std::string::npos);
  // The index files are for search.cgi only.
  EXPECT_NE(HttpGet(port, "/settings.kdat").find("403"), std::string::npos);
  // The script prints the address once its own check of the port passed.
  const std::string address = "http://127.0.0.1:" + portText + "/";
  for (int i = 0; i < 50 && test::ReadFile(log).find(address) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(test::ReadFile(log).find(address), std::string::npos) << test::ReadFile(log);

  kill(-pid, SIGINT);
  int status = -1;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!WIFEXITED(status)) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the demo did not stop on SIGINT";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(test::ReadFile(log).find("Demo stopped."), std::string::npos);
  EXPECT_EQ(HttpGet(port, "/"), "");
}

TEST(DemoServer, APortInUseIsAClearErrorAndAFailure) {
  if (access("/usr/sbin/lighttpd", X_OK) != 0) GTEST_SKIP() << "lighttpd is not installed";
  // Something else already listens on the port.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);
  test::TempDir tmp;
  const std::string command = "KERV_BUILD_DIR=" + std::string(KERV_BINARY_DIR) +
                              " KERV_DEMO_DIR=" + tmp.File("demo") + " bash " + KERV_SOURCE_DIR +
                              "/scripts/demo.sh " + std::to_string(port) + " >" + tmp.File("log") +
                              " 2>&1";
  const int status = std::system(command.c_str());
  close(listener);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  const std::string log = test::ReadFile(tmp.File("log"));
  EXPECT_NE(log.find("port " + std::to_string(port) + " is already in use"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("served on"), std::string::npos) << log;
}

}  // namespace
}  // namespace kerv
