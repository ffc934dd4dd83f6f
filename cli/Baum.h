#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace umlautix::cli {

// A folder that a walk went through, held open while its files are worked
// on: they are reached through it, never through their path again, which
// someone who may write the tree could by then have led elsewhere.
class OffenerOrdner {
 public:
  // `sicherungen`: whether its listing held a backup that a save left
  // (.umlautix-alt-*).
  explicit OffenerOrdner(int fd, bool sicherungen = true) : fd_(fd), sicherungen_(sicherungen) {}
  ~OffenerOrdner();
  OffenerOrdner(const OffenerOrdner&) = delete;
  OffenerOrdner& operator=(const OffenerOrdner&) = delete;
  int fd() const { return fd_; }
  bool Sicherungen() const { return sicherungen_; }

 private:
  int fd_;
  bool sicherungen_;
};

// One input: a file to convert, standard input ("-"), or a folder that
// could not be read, with the message why.
struct Fund {
  std::string pfad;
  std::string fehler;
  // The message is a note about something a walk leaves as it is (a
  // symbolic link, a pipe); it does not change the exit code.
  bool hinweis = false;
  // A file found in a walk: the folder it was found in, and its name there.
  std::shared_ptr<const OffenerOrdner> ordner = nullptr;
  std::string name = {};
  // Which file it is (device and inode), to take each file once: for a
  // file named, set by OhneDoppelte; for one found in a walk, as its
  // folder's listing says (gelistet), until OhneDoppelte or Einmal looked.
  unsigned long long geraet = 0, inode = 0;
  bool gelistet = false;
};

using Schluessel = std::pair<unsigned long long, unsigned long long>;
struct SchluesselStreuung {
  std::size_t operator()(const Schluessel& s) const {
    return std::hash<unsigned long long>()(s.first * 0x9E3779B97F4A7C15ull ^ s.second);
  }
};

// A path that system calls take whatever its length. A path longer than
// the system allows (PATH_MAX) is reached through a descriptor of its
// folder, opened piece by piece and held while the Zugang lives, as
// /proc/self/fd/N/name; a shorter one is used as it is.
class Zugang {
 public:
  explicit Zugang(const std::string& pfad);
  ~Zugang();
  Zugang(const Zugang&) = delete;
  Zugang& operator=(const Zugang&) = delete;
  const std::string& Pfad() const { return pfad_; }

 private:
  std::string pfad_;
  int ordner_ = -1;
};

// Whether a file found in a folder is converted: .txt and the pages, in
// any letter case.
bool HatTextEndung(std::string_view name);

// Whether a file is an HTML page by its name: .htm, .html or .shtml in any
// letter case.
bool IstSeite(std::string_view name);

// The inputs that the command line names, in its order. A named file (or
// a symbolic link named) is taken whatever its name; a named folder gives
// its text files, folder by folder in the order of their names. Inside a
// folder only regular files are taken: a symbolic link (to a file or a
// folder) is not followed, and it, a pipe, a socket or a device with a
// text file's name each come back as a note, and so does a save's new
// file left under its short-lived name .umlautix-XXXXXX by a run that was
// cut off (it holds a new version of a file there). Folders are walked through
// descriptors, so depth and the length of a path do not matter; what
// cannot be reached comes back with its error.
std::vector<Fund> Sammeln(const std::vector<std::string>& pfade);

// The same, each input handed to `abnehmer` as soon as it is found.
using Abnehmer = std::function<void(Fund&&)>;
void Sammeln(const std::vector<std::string>& pfade, const Abnehmer& abnehmer);

// The inputs of Sammeln while the walk goes on, on a thread of its own, so
// that work on the first files need not wait for the last folder.
class Zulauf {
 public:
  explicit Zulauf(const std::vector<std::string>& pfade);
  ~Zulauf();
  Zulauf(const Zulauf&) = delete;
  Zulauf& operator=(const Zulauf&) = delete;
  // Whether there is an i-th input; waits until the walk knows.
  bool Vorhanden(std::size_t i);
  // The i-th input, once Vorhanden(i) said so; it stays where it is.
  const Fund& operator[](std::size_t i);

 private:
  std::deque<Fund> funde_;
  bool fertig_ = false;
  bool aufhoeren_ = false;  // the run ended before the walk
  std::mutex sperre_;
  std::condition_variable neu_;
  std::thread faden_;
};

// Drops every later name of a file already in the list (a second link to
// it, or the same path twice), so that no file is converted twice or by
// two threads at once.
void OhneDoppelte(std::vector<Fund>& funde);

// The rest of that check, once each file is open. A folder's listing may
// number its files otherwise than the files themselves (some file systems
// do), and a file may have been put in a found one's place since: a file
// found in a walk that is not the one its find says is taken only where
// it is no other input, and none taken before. Safe to ask from several
// threads; only such a file waits for the others.
class Einmal {
 public:
  // The inputs that OhneDoppelte left; they must outlive this.
  explicit Einmal(const std::vector<Fund>& funde);
  // Whether the file of `fund`, open with the status `st`, is worked on.
  bool Nehmen(const Fund& fund, const struct stat& st);

 private:
  const std::vector<Fund>& funde_;
  std::unordered_set<Schluessel, SchluesselStreuung> angesehen_;  // looked at before the run
  std::mutex sperre_;
  // With sperre_: the finds by what their listing said, made when first
  // needed, and the files taken that no find named so.
  std::unordered_map<Schluessel, const Fund*, SchluesselStreuung> gelistet_;
  bool gelistetGemacht_ = false;
  std::unordered_set<Schluessel, SchluesselStreuung> genommen_;
};

}  // namespace umlautix::cli
