// A replay's link unpacked with zlib, for the hosts that read links from the
// command line (the desktop, Windows); a browser's page unpacks its own.
#include <zlib.h>

#include <string>

#include "platform/platform.h"

namespace platform {

int32_t unpackLinkBytes(const std::string& packed, std::string& bytes) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = uInt(packed.size());
  std::string out;
  char buffer[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (out.size() > ReplayFileLimit) status = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  // The whole of it, ending where the packed bytes end.
  if (status != Z_STREAM_END || stream.avail_in != 0) return 0;
  bytes = std::move(out);
  return 1;
}

}  // namespace platform
