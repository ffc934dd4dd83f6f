#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// A regular file with no name that holds `inhalt`, read from its start:
// what the filter meets when a file is its standard input.
class Datei {
 public:
  explicit Datei(const std::string& inhalt) {
    char muster[] = "/tmp/umwandeln-XXXXXX";
    fd_ = ::mkstemp(muster);
    ::unlink(muster);
    EXPECT_EQ(::write(fd_, inhalt.data(), inhalt.size()), static_cast<ssize_t>(inhalt.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  Datei(const Datei&) = delete;
  Datei& operator=(const Datei&) = delete;
  ~Datei() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};
