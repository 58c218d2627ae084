// Loaded into the game with LD_PRELOAD: a disk whose every fsync waits until
// the file named by YULE_SYNC_RELEASE exists (at most 60 s), so that a test
// can hold a save for as long as it needs and then let it go.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int file) {
  using Sync = int (*)(int);
  static const Sync realSync = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
  if (const char* release = std::getenv("YULE_SYNC_RELEASE")) {
    for (int waited = 0; waited < 6000 && access(release, F_OK) != 0; ++waited) usleep(10000);
  }
  return realSync(file);
}
