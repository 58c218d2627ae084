/*
 * Serves the board over libmicrohttpd. onRequest is first called with an empty slot, when it
 * builds an Exchange for the connection. It is then called once per body chunk, which take
 * appends, and once more with no bytes left, when answer either serves a site file or hands the
 * request to the board. The Exchange is held by a shared_ptr in the connection's slot and copied
 * into the board's callback, so whichever finishes last frees it. A reply that arrives after the
 * hand-over suspends the connection; the callback resumes it and libmicrohttpd calls answer again
 * to queue the stored reply.
 */
#include "server/http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <microhttpd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

namespace board {

namespace {

using Steady = std::chrono::steady_clock;

// A request's whole body must arrive within this, however it trickles.
constexpr auto BodyPatience = std::chrono::seconds(30);
// Passed as the connection timeout, so a connection idle this many seconds is closed by
// libmicrohttpd.
constexpr unsigned IdleSeconds = 15;
constexpr unsigned MaxConnections = 2000;
// Connections one client address may hold at once; start passes zero instead, meaning no limit,
// when a proxy is trusted.
constexpr unsigned ConnectionsPerAddress = 64;

// One request and its answer, shared by the connection and the check that
// may answer it from another thread.
struct Exchange {
  Request request;
  MHD_Connection* connection = nullptr;
  Steady::time_point start = Steady::now();
  // Guards reply, handled and suspended, which the board's callback sets from a check thread while
  // the connection's thread reads them.
  std::mutex mutex;
  std::optional<Reply> reply;
  // Set on the first answer call, so a later call that finds no reply yet does not hand the
  // request to the board a second time.
  bool handled = false;
  // True only while the connection is suspended waiting for its reply; the callback resumes the
  // connection only then.
  bool suspended = false;
};

// The client's address as text, or "?" when libmicrohttpd reports none or the family is neither
// IPv4 nor IPv6.
std::string peerAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "?";
  char text[INET6_ADDRSTRLEN] = "?";
  const sockaddr* addr = info->client_addr;
  if (addr->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
  else if (addr->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
  return text;
}

// The hop the proxy in front saw: the last of X-Forwarded-For.
std::string forwardedAddress(MHD_Connection* connection, std::string peer) {
  const char* header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Forwarded-For");
  if (!header) return peer;
  std::string text = header;
  text = text.substr(text.rfind(',') == std::string::npos ? 0 : text.rfind(',') + 1);
  const size_t first = text.find_first_not_of(' ');
  // Leading spaces are dropped and at most 64 characters kept; a hop of only spaces falls back to
  // the socket's address.
  return first == std::string::npos ? peer : text.substr(first, 64);
}

// Called once per query argument. A key with no value is kept as empty, and a repeated key
// overwrites the earlier value. Once 16 distinct keys are held, every further argument is ignored,
// repeats included. Returning MHD_YES lets the walk go on.
MHD_Result addQuery(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* query = static_cast<std::map<std::string, std::string>*>(cls);
  if (key && query->size() < 16) (*query)[key] = value ? value : "";
  return MHD_YES;
}

const char* mimeType(const std::string& path) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"}};
  // Any ending not listed is sent as application/octet-stream.
  for (const auto& [ending, type] : types)
    if (path.ends_with(ending)) return type;
  return "application/octet-stream";
}

// A file of the site, opened only beneath its folder and through no link.
int openSiteFile(int root, const std::string& path) {
  // Refusing "/." covers "..", hidden files and "/./"; a NUL would cut the path short at c_str.
  if (path.find("/.") != std::string::npos || path.find('\0') != std::string::npos) return -1;
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  // Skips the leading slash so the path is relative to the site's folder; openat2 fails on any
  // step that leaves it or passes through a link.
  const int fd = int(syscall(SYS_openat2, root, path.c_str() + 1, &how, sizeof how));
  if (fd < 0) return -1;
  struct stat st {};
  // Only regular files are served: a folder opened this way is closed and reported as not found.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

struct HttpServer::Impl {
  Board& board;
  HttpOptions options;
  MHD_Daemon* daemon = nullptr;
  int siteRoot = -1;

  // The body is copied into the response, so the Reply need not outlive this call.
  MHD_Result queue(Exchange& ex, const Reply& reply) {
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", reply.type.c_str());
    for (const auto& [name, value] : reply.headers)
      MHD_add_response_header(response, name.c_str(), value.c_str());
    return send(ex, response, reply.status);
  }

  // Queues the response and drops this side's reference to it, then records the route, the status
  // and the time since the request's first call, whether or not queueing succeeded.
  MHD_Result send(Exchange& ex, MHD_Response* response, int status) {
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    const MHD_Result queued = MHD_queue_response(ex.connection, unsigned(status), response);
    MHD_destroy_response(response);
    board.metrics().request(Board::routeOf(ex.request.path), status,
                            std::chrono::duration<double>(Steady::now() - ex.start).count());
    return queued;
  }

  MHD_Result serveSite(Exchange& ex) {
    const bool get = ex.request.method == "GET" || ex.request.method == "HEAD";
    // A path ending in "/" serves that folder's index.html: "/" opens "index.html".
    const std::string path = ex.request.path + (ex.request.path.ends_with("/") ? "index.html" : "");
    // Methods other than GET and HEAD, and a server started with no site, get the 404.
    const int fd = get && siteRoot >= 0 ? openSiteFile(siteRoot, path) : -1;
    if (fd < 0) return queue(ex, {404, "text/plain; charset=utf-8", "Not found\n", {}});
    struct stat st {};
    fstat(fd, &st);
    // The response reads from fd; when it cannot be made, fd is closed here instead.
    MHD_Response* response = MHD_create_response_from_fd64(uint64_t(st.st_size), fd);
    if (!response) {
      close(fd);
      return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", mimeType(path));
    // The page's service worker decides what is kept; the server never lets
    // an old build be taken for a new one.
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    return send(ex, response, 200);
  }

  // The body as it arrives; false to drop a client too slow to send it.
  bool take(Exchange& ex, const char* data, size_t size) {
    // The deadline counts from the request's first call, so a body sent in many small slow pieces
    // still ends 30 seconds in.
    if (Steady::now() - ex.start > BodyPatience) return false;
    // Past MaxRequestBytes the body is emptied and its memory released; later chunks are accepted
    // but never kept, and bodyTooLarge goes with the request to the board.
    if (ex.request.body.size() + size > MaxRequestBytes) {
      ex.request.bodyTooLarge = true;
      ex.request.body.clear();
      ex.request.body.shrink_to_fit();
    }
    if (!ex.request.bodyTooLarge) ex.request.body.append(data, size);
    return true;
  }

  // Nothing may leave through libmicrohttpd's C frames.
  void handle(const Request& request, const Answer& answer) noexcept {
    try {
      board.handle(request, answer);
    } catch (...) {
      answer({500, "text/plain; charset=utf-8", "The board failed.\n", {}});
    }
  }

  // Called when the request is whole, and again after each resume. The first call marks the
  // exchange handled and lets go of the lock while the board works, because the board's callback
  // takes the same lock. It then queues a reply the board gave at once, or suspends the connection
  // until the callback stores one and resumes it.
  MHD_Result answer(const std::shared_ptr<Exchange>& ex) {
    std::unique_lock lock(ex->mutex);
    // A reply stored by the callback during suspension is queued on the call that follows the
    // resume.
    if (ex->reply) return queue(*ex, *ex->reply);
    if (ex->handled) return MHD_YES;  // resumed before its reply: wait on
    ex->handled = true;
    lock.unlock();
    const Request& r = ex->request;
    if (!Board::answers(r.path)) return serveSite(*ex);
    handle(r, [ex](Reply reply) {
      std::lock_guard guard(ex->mutex);
      ex->reply = std::move(reply);
      if (ex->suspended) {
        ex->suspended = false;
        MHD_resume_connection(ex->connection);
      }
    });
    // Relocked before looking at reply, so the callback cannot store one between the check and the
    // suspend and leave the connection suspended with nothing to resume it.
    lock.lock();
    if (ex->reply) return queue(*ex, *ex->reply);
    ex->suspended = true;
    MHD_suspend_connection(ex->connection);
    return MHD_YES;
  }

  // The first call for a request only builds its Exchange; returning MHD_YES without answering
  // lets libmicrohttpd go on to the body.
  MHD_Result onRequest(MHD_Connection* connection, const char* url, const char* method,
                       const char* data, size_t* size, void** slot) {
    if (!*slot) {
      auto ex = std::make_shared<Exchange>();
      ex->connection = connection;
      ex->request.method = method;
      ex->request.path = url;
      const std::string peer = peerAddress(connection);
      // With trustProxy the client is taken from X-Forwarded-For, otherwise from the socket.
      ex->request.address = options.trustProxy ? forwardedAddress(connection, peer) : peer;
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, addQuery, &ex->request.query);
      *slot = new std::shared_ptr<Exchange>(std::move(ex));
      return MHD_YES;
    }
    auto& ex = *static_cast<std::shared_ptr<Exchange>*>(*slot);
    // Setting *size to zero marks the chunk as consumed; MHD_NO closes the connection of a client
    // past BodyPatience.
    if (*size > 0) {
      const bool kept = take(*ex, data, *size);
      *size = 0;
      // A body too large is read to its end, kept nowhere, then refused:
      // libmicrohttpd cannot answer before a request is whole.
      return kept ? MHD_YES : MHD_NO;
    }
    // No bytes in this call means the request is whole.
    return answer(ex);
  }
};

namespace {

// Passes libmicrohttpd's C callback on to the Impl given as its closure in start.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char*, const char* data, size_t* size, void** slot) {
  return static_cast<HttpServer::Impl*>(cls)->onRequest(connection, url, method, data, size, slot);
}

// Drops the slot's share of the Exchange; a board callback still waiting on a check keeps its own
// share alive.
void onCompleted(void*, MHD_Connection*, void** slot, MHD_RequestTerminationCode) {
  delete static_cast<std::shared_ptr<Exchange>*>(*slot);
  *slot = nullptr;
}

}  // namespace

namespace {

// The address to listen on, and MHD_USE_IPv6 when it is one.
unsigned socketAddress(const Listen& listen, sockaddr_storage& storage) {
  // IPv4 is tried first; any other text is read as IPv6, and the IPv6 flag is returned to match.
  if (auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
      inet_pton(AF_INET, listen.address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(listen.port);
    return 0;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  inet_pton(AF_INET6, listen.address.c_str(), &v6->sin6_addr);
  v6->sin6_family = AF_INET6;
  v6->sin6_port = htons(listen.port);
  return MHD_USE_IPv6;
}

}  // namespace

// The last colon splits host from port, so IPv6 keeps its inner colons: "[::1]:8787" gives host
// "::1" and port 8787.
bool parseListen(const std::string& text, Listen& listen) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  // At most five decimal digits, so stoul cannot throw; an empty port was refused above.
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long number = std::stoul(port);
  if (number > 65535) return false;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  in6_addr probe6{};
  in_addr probe4{};
  if (inet_pton(AF_INET, host.c_str(), &probe4) != 1 &&
      inet_pton(AF_INET6, host.c_str(), &probe6) != 1)
    return false;
  listen = {host, uint16_t(number)};
  return true;
}

HttpServer::HttpServer(Board& board, HttpOptions options)
    : impl_(new Impl{board, std::move(options)}) {}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(std::string& why) {
  Impl& s = *impl_;
  if (!s.options.site.empty()) {
    s.siteRoot = open(s.options.site.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.siteRoot < 0) {
      why = "cannot open the site's folder " + s.options.site + ": " + std::strerror(errno);
      return false;
    }
  }
  sockaddr_storage storage{};
  // MHD_ALLOW_SUSPEND_RESUME lets answer set a connection aside while its check runs.
  const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL |
                         MHD_ALLOW_SUSPEND_RESUME | socketAddress(s.options.listen, storage);
  // Behind a proxy every connection is the proxy's: no limit by address.
  const unsigned perAddress = s.options.trustProxy ? 0 : ConnectionsPerAddress;
  // clang-format off
  s.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &board::onRequest, &s,
      MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&storage),
      MHD_OPTION_THREAD_POOL_SIZE, s.options.threads,
      MHD_OPTION_CONNECTION_LIMIT, MaxConnections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddress,
      MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(64 * 1024),
      MHD_OPTION_STRICT_FOR_CLIENT, 1,
      MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr,
      MHD_OPTION_END);
  // clang-format on
  if (!s.daemon) {
    why = "cannot listen on " + s.options.listen.address + ":" +
          std::to_string(s.options.listen.port);
    return false;
  }
  return true;
}

// Asks the daemon which port it bound, so a listen port of 0 shows the one chosen; 0 before start
// or after stop.
uint16_t HttpServer::port() const {
  const MHD_DaemonInfo* info =
      impl_->daemon ? MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
  return info ? info->port : 0;
}

// Stops the daemon before closing the site's folder, since its threads may still open files
// beneath it. Both are reset, so a second stop, as from the destructor, does nothing.
void HttpServer::stop() {
  if (impl_->daemon) MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
  if (impl_->siteRoot >= 0) close(impl_->siteRoot);
  impl_->siteRoot = -1;
}

}  // namespace board
