// yuletrain-board: the score board, where every game is played again
// before its score is taken.
//   yuletrain-board [--listen ADDR:PORT] [--database URL] [--site DIR] [--trust-proxy]
//   yuletrain-board [--database URL] --remove-game ID
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "server/board.h"
#include "server/checks.h"
#include "server/http.h"
#include "server/store.h"

namespace {

constexpr const char* Usage =
    "usage: yuletrain-board [--listen ADDR:PORT] [--database URL] [--site DIR] [--trust-proxy]\n"
    "       yuletrain-board [--database URL] --remove-game ID\n"
    "  --listen ADDR:PORT  where to answer (127.0.0.1:8787; [::1]:8787 for IPv6)\n"
    "  --database URL      sqlite:PATH or postgresql://... (sqlite: in the data folder)\n"
    "  --site DIR          serve the built web page from DIR at the same origin\n"
    "  --trust-proxy       count each client by the last X-Forwarded-For address\n"
    "  --remove-game ID    take one game off the board and end\n";

// Checks wait at most this many per core beyond those running.
constexpr size_t WaitingPerCore = 16;

struct Options {
  board::HttpOptions http;
  std::string database;
  std::string removeGame;
};

int usage(const std::string& problem) {
  std::fprintf(stderr, "yuletrain-board: %s\n%s", problem.c_str(), Usage);
  return 2;
}

// The data folder's board file, its folders made as the player's alone.
std::string defaultDatabase() {
  namespace fs = std::filesystem;
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path folder = data && *data == '/' ? fs::path(data)
                    : home               ? fs::path(home) / ".local/share"
                                         : fs::path();
  if (folder.empty()) return {};
  folder /= "yuletrain";
  std::error_code error;
  fs::create_directories(folder, error);
  chmod(folder.c_str(), 0700);
  return "sqlite:" + (folder / "board.sqlite").string();
}

bool parse(int argc, char** argv, Options& o, int& code) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help") {
      std::fputs(Usage, stdout);
      code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
      return false;
    }
    if (arg == "--trust-proxy") {
      o.http.trustProxy = true;
    } else if (arg == "--listen" && hasValue) {
      if (!board::parseListen(argv[++i], o.http.listen))
        return code = usage("--listen takes ADDR:PORT"), false;
    } else if (arg == "--database" && hasValue) {
      o.database = argv[++i];
    } else if (arg == "--site" && hasValue) {
      o.http.site = argv[++i];
    } else if (arg == "--remove-game" && hasValue) {
      o.removeGame = argv[++i];
    } else {
      return code = usage("cannot use " + arg), false;
    }
  }
  return true;
}

// The checker lives beside this program.
std::string checkerPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / "yuletrain-board-check").string();
}

int serve(board::Store& store, Options& o) {
  // A board that cannot play games would refuse every one as busy: say so now.
  const std::string checker = checkerPath();
  if (access(checker.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "yuletrain-board: cannot run its checker %s\n", checker.c_str());
    return 1;
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  board::Checks checks(checker, cores, cores * WaitingPerCore);
  board::Board board(store, checks);
  o.http.threads = cores;
  board::HttpServer http(board, o.http);
  std::string why;
  if (!http.start(why)) {
    std::fprintf(stderr, "yuletrain-board: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(stderr, "yuletrain-board: answering on %s:%u\n", o.http.listen.address.c_str(),
               unsigned(http.port()));
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  int signal = 0;
  sigwait(&stop, &signal);
  std::fprintf(stderr, "yuletrain-board: stopping\n");
  // Every game waiting is answered before the connections close.
  checks.stop();
  http.stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int code = 0;
  if (!parse(argc, argv, o, code)) return code;
  // Every thread leaves these to the main one, which waits for them; a
  // client gone mid-answer is not a reason to end.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  if (o.database.empty()) o.database = defaultDatabase();
  if (o.database.empty())
    return usage("no home folder: say where the board is kept with --database");
  try {
    std::unique_ptr<board::Store> store = board::openStore(o.database);
    if (!o.removeGame.empty()) {
      const bool removed = store->removeGame(o.removeGame);
      std::fprintf(removed ? stdout : stderr, "%s %s\n", o.removeGame.c_str(),
                   removed ? "removed" : "is not on the board");
      return removed ? 0 : 1;
    }
    return serve(*store, o);
  } catch (const board::StoreError& error) {
    std::fprintf(stderr, "yuletrain-board: %s\n", error.what());
    return 1;
  }
}
