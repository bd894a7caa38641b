// The statically linked search.cgi answers host names of KERV_FASTCGI_LISTEN
// itself: glibc's resolver cannot be linked statically (it loads NSS
// modules at run time), so libfcgi's call to gethostbyname is redirected
// here by the linker (--wrap=gethostbyname). A numeric IPv4 address and
// "localhost" are enough to name a listening address; any other name is not
// found, and libfcgi reports that it cannot open the socket.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

namespace {

struct in_addr g_address;
char* g_address_list[2] = {reinterpret_cast<char*>(&g_address), nullptr};
char* g_no_aliases[1] = {nullptr};
char g_name[] = "";
struct hostent g_host = {g_name, g_no_aliases, AF_INET, sizeof g_address, g_address_list};

}  // namespace

extern "C" struct hostent* __wrap_gethostbyname(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "localhost") == 0) name = "127.0.0.1";
  if (inet_pton(AF_INET, name, &g_address) != 1) {
    h_errno = HOST_NOT_FOUND;
    return nullptr;
  }
  return &g_host;
}
