#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pictures/picture.h"

namespace tessaly {

bool IsPictureName(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == ".PCX" || ext == ".GIF";
}

bool LoadPicture(const std::string& hostPath, Picture& out, std::string& why) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "it is not a file";
    return false;
  }
  if (st.st_size > kMaxPictureFileBytes) {
    close(fd);
    why = "the file is too large for a picture";
    return false;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "GIF") == 0) return DecodeGif(bytes, out, why);
  if (!bytes.empty() && bytes[0] == 10) return DecodePcx(bytes, out, why);
  why = "it is neither a PCX nor a GIF picture";
  return false;
}

}  // namespace tessaly
