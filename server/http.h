// The board on HTTP/1.1, through libmicrohttpd: a few threads answer every
// connection, a game sent waits for its check with its connection set
// aside (not holding a thread), and the site, when there is one, is served
// beside the API from the same origin.
#pragma once

#include <memory>
#include <string>

#include "server/board.h"

namespace board {

struct Listen {
  std::string address = "127.0.0.1";
  uint16_t port = 8787;
};

struct HttpOptions {
  Listen listen;
  std::string site;         // a folder, or empty
  bool trustProxy = false;  // the client is the last X-Forwarded-For hop
  unsigned threads = 2;
};

class HttpServer {
 public:
  HttpServer(Board& board, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  // False, with `why`, when the address cannot be listened on.
  bool start(std::string& why);
  // The port listened on (the one the system chose for port 0).
  uint16_t port() const;
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// "ADDR:PORT", "[ADDR]:PORT" for IPv6; false when it is neither.
bool parseListen(const std::string& text, Listen& listen);

}  // namespace board
