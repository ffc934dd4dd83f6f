#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace umlautix {

// A fresh folder below the temporary folder, removed with all it holds.
// Others may look inside, so that tests can act as other users there.
class Testordner {
 public:
  Testordner() {
    std::string muster = (std::filesystem::temp_directory_path() / "umlautix-XXXXXX").string();
    pfad_ = ::mkdtemp(muster.data());
    ::chmod(pfad_.c_str(), 0755);
  }
  Testordner(const Testordner&) = delete;
  Testordner& operator=(const Testordner&) = delete;
  ~Testordner() {
    std::error_code egal;
    std::filesystem::remove_all(pfad_, egal);
  }
  std::filesystem::path operator/(const std::string& name) const { return pfad_ / name; }
  const std::filesystem::path& Pfad() const { return pfad_; }

 private:
  std::filesystem::path pfad_;
};

inline std::string Inhalt(const std::filesystem::path& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the file, and the folders above it where they are missing.
inline void Anlegen(const std::filesystem::path& pfad, const std::string& bytes) {
  std::filesystem::create_directories(pfad.parent_path());
  std::ofstream(pfad, std::ios::binary) << bytes;
}

// The names in a folder, sorted.
inline std::vector<std::string> Namen(const std::filesystem::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : std::filesystem::directory_iterator(ordner)) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  return namen;
}

// Runs `tat` in a child as nobody (65534), a user who may write a site
// and nothing else; true where it succeeded.
inline bool AlsNiemand(const std::function<bool()>& tat) {
  const pid_t kind = ::fork();
  if (kind == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    ::_exit(tat() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets or clears the flag that closes a folder or file to everyone, root
// included; false where the file system has no such flag.
inline bool Unveraenderlich(const std::filesystem::path& pfad, bool an) {
  const int fd = ::open(pfad.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool gut = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = an ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  gut = gut && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return gut;
}

}  // namespace umlautix
