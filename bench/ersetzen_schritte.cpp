// What each step of replacing many small files costs on this machine, so
// that -i pays for durability where it is cheapest. For a tree of FOLDERS
// folders of FILES files of 5 KB (fresh and synced before each way) it
// times the ways of making a new version durable and putting it in place:
//
//   ohne       new file, rename; nothing synced (what sed -i does)
//   einzeln    per file: new file, fsync, rename, fsync of the folder
//              (the filter until now)
//   fdatasync  per batch: new files, fdatasync of each on the threads,
//              renames, one fsync per folder that changed
//   syncfs     per batch: new files, syncfs, renames, syncfs
//   benannt    the same with new files that have a name from the start
//              (O_CREAT | O_EXCL) instead of none until the rename
//              (O_TMPFILE, then linkat)
//
// and then the single calls that the per-file work is made of, in
// nanoseconds per call. Plain timing, wall clock; run it on a quiet
// machine, or take the ways as a comparison within one run.
//
//   ersetzen_schritte FOLDER [FOLDERS FILES THREADS BATCH]
//       (defaults: 100 100 2 256; FOLDER must be on the disk to measure)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Datei {
  int ordner;  // descriptor of its folder
  std::string name;
  int neu = -1;
  bool benannt = false;  // the new file has its hidden name already
};

[[noreturn]] void Fehler(const std::string& was) {
  std::perror(was.c_str());
  std::exit(1);
}

double Sekunden(std::chrono::steady_clock::time_point seit) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - seit).count();
}

void AufFaeden(unsigned faeden, std::size_t anzahl, const std::function<void(std::size_t)>& arbeit) {
  std::atomic<std::size_t> naechste{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < faeden; ++t)
    threads.emplace_back([&] {
      for (std::size_t i; (i = naechste++) < anzahl;) arbeit(i);
    });
  for (std::thread& t : threads) t.join();
}

const std::string& Inhalt() {
  static const std::string inhalt = [] {
    std::string s;
    while (s.size() < 5000) s += "Gr&uuml;&szlig;e aus der &Auml;lteren Stadt, sagt der B&auml;r. ";
    return s;
  }();
  return inhalt;
}

void NeuSchreiben(Datei& d) {
  d.neu = ::openat(d.ordner, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (d.neu < 0) Fehler("O_TMPFILE");
  if (::write(d.neu, Inhalt().data(), Inhalt().size()) != static_cast<ssize_t>(Inhalt().size()))
    Fehler("write");
}

void NeuBenanntSchreiben(Datei& d) {
  d.neu = ::openat(d.ordner, ("." + d.name + ".neu").c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (d.neu < 0) Fehler("O_CREAT");
  d.benannt = true;
  if (::write(d.neu, Inhalt().data(), Inhalt().size()) != static_cast<ssize_t>(Inhalt().size()))
    Fehler("write");
}

void Einsetzen(Datei& d) {
  const std::string versteckt = "." + d.name + ".neu";
  if (!d.benannt && ::linkat(d.neu, "", d.ordner, versteckt.c_str(), AT_EMPTY_PATH) != 0) {
    const std::string quelle = "/proc/self/fd/" + std::to_string(d.neu);
    if (::linkat(AT_FDCWD, quelle.c_str(), d.ordner, versteckt.c_str(), AT_SYMLINK_FOLLOW) != 0)
      Fehler("linkat");
  }
  if (::renameat(d.ordner, versteckt.c_str(), d.ordner, d.name.c_str()) != 0) Fehler("renameat");
  ::close(d.neu);
  d.neu = -1;
}

struct Baum {
  std::string wurzel;
  std::vector<int> ordner;
  std::vector<Datei> dateien;

  Baum(const std::string& w, int anzahlOrdner, int jeOrdner) : wurzel(w + "/baum") {
    std::string befehl = "rm -rf '" + wurzel + "'";
    if (std::system(befehl.c_str()) != 0) Fehler("rm");
    if (::mkdir(wurzel.c_str(), 0755) != 0) Fehler("mkdir");
    for (int o = 0; o < anzahlOrdner; ++o) {
      const std::string pfad = wurzel + "/teil" + std::to_string(o);
      if (::mkdir(pfad.c_str(), 0755) != 0) Fehler("mkdir");
      const int fd = ::open(pfad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) Fehler("open");
      ordner.push_back(fd);
      for (int d = 0; d < jeOrdner; ++d) {
        Datei datei{fd, "seite" + std::to_string(d) + ".html"};
        const int f = ::openat(fd, datei.name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (f < 0 || ::write(f, Inhalt().data(), Inhalt().size()) < 0) Fehler("erzeugen");
        ::close(f);
        dateien.push_back(datei);
      }
    }
    ::sync();
  }
  ~Baum() {
    for (int fd : ordner) ::close(fd);
  }
};

void Ohne(Baum& b, unsigned faeden, std::size_t) {
  AufFaeden(faeden, b.dateien.size(), [&](std::size_t i) {
    NeuSchreiben(b.dateien[i]);
    Einsetzen(b.dateien[i]);
  });
}

void Einzeln(Baum& b, unsigned faeden, std::size_t) {
  AufFaeden(faeden, b.dateien.size(), [&](std::size_t i) {
    Datei& d = b.dateien[i];
    NeuSchreiben(d);
    if (::fsync(d.neu) != 0) Fehler("fsync");
    Einsetzen(d);
    if (::fsync(d.ordner) != 0) Fehler("fsync Ordner");
  });
}

// The batch ways: write a batch on the threads, make it durable, put it in
// place, make the folders durable.
void InStapeln(Baum& b, unsigned faeden, std::size_t stapel,
               const std::function<void(std::vector<Datei*>&)>& dauerhaft,
               const std::function<void(std::vector<int>&)>& ordnerDauerhaft, bool benannt = false) {
  for (std::size_t von = 0; von < b.dateien.size(); von += stapel) {
    std::vector<Datei*> teil;
    for (std::size_t i = von; i < std::min(b.dateien.size(), von + stapel); ++i) teil.push_back(&b.dateien[i]);
    AufFaeden(faeden, teil.size(), [&](std::size_t i) {
      if (benannt)
        NeuBenanntSchreiben(*teil[i]);
      else
        NeuSchreiben(*teil[i]);
    });
    dauerhaft(teil);
    std::vector<int> ordner;
    for (Datei* d : teil) {
      Einsetzen(*d);
      if (ordner.empty() || ordner.back() != d->ordner) ordner.push_back(d->ordner);
    }
    ordnerDauerhaft(ordner);
  }
}

void FdatasyncWeg(Baum& b, unsigned faeden, std::size_t stapel) {
  InStapeln(
      b, faeden, stapel,
      [&](std::vector<Datei*>& teil) {
        AufFaeden(faeden, teil.size(), [&](std::size_t i) {
          if (::fdatasync(teil[i]->neu) != 0) Fehler("fdatasync");
        });
      },
      [&](std::vector<int>& ordner) {
        AufFaeden(faeden, ordner.size(), [&](std::size_t i) {
          if (::fsync(ordner[i]) != 0) Fehler("fsync Ordner");
        });
      });
}

// `benannt`: new files that have their hidden name from the start.
void MitSyncfs(Baum& b, unsigned faeden, std::size_t stapel, bool benannt) {
  InStapeln(
      b, faeden, stapel,
      [&](std::vector<Datei*>& teil) {
        if (::syncfs(teil.front()->neu) != 0) Fehler("syncfs");
      },
      [&](std::vector<int>& ordner) {
        if (::syncfs(ordner.front()) != 0) Fehler("syncfs");
      },
      benannt);
}

void SyncfsWeg(Baum& b, unsigned faeden, std::size_t stapel) { MitSyncfs(b, faeden, stapel, false); }
void BenanntWeg(Baum& b, unsigned faeden, std::size_t stapel) { MitSyncfs(b, faeden, stapel, true); }

// Nanoseconds per call of `aufruf`, over n calls.
double JeAufruf(std::size_t n, const std::function<void(std::size_t)>& aufruf) {
  const auto anfang = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < n; ++i) aufruf(i);
  return Sekunden(anfang) * 1e9 / static_cast<double>(n);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "Aufruf: %s ORDNER [ORDNER_ANZAHL DATEIEN_JE_ORDNER FAEDEN STAPEL]\n", argv[0]);
    return 2;
  }
  const std::string ort = argv[1];
  const int anzahlOrdner = argc > 2 ? std::atoi(argv[2]) : 100;
  const int jeOrdner = argc > 3 ? std::atoi(argv[3]) : 100;
  const unsigned faeden = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 2;
  const std::size_t stapel = argc > 5 ? static_cast<std::size_t>(std::atoi(argv[5])) : 256;

  struct Weg {
    const char* name;
    void (*lauf)(Baum&, unsigned, std::size_t);
  };
  const Weg wege[] = {{"ohne", Ohne}, {"einzeln", Einzeln}, {"fdatasync", FdatasyncWeg}, {"syncfs", SyncfsWeg}, {"benannt", BenanntWeg}};
  std::printf("%d Dateien zu %zu Bytes, %u Faeden, Stapel %zu\n", anzahlOrdner * jeOrdner, Inhalt().size(),
              faeden, stapel);
  for (const Weg& weg : wege) {
    Baum baum(ort, anzahlOrdner, jeOrdner);
    const auto anfang = std::chrono::steady_clock::now();
    weg.lauf(baum, faeden, stapel);
    const double s = Sekunden(anfang);
    std::printf("  %-10s %7.3f s  %6.1f us je Datei\n", weg.name, s, s * 1e6 / static_cast<double>(baum.dateien.size()));
  }

  Baum baum(ort, anzahlOrdner, jeOrdner);
  const std::size_t n = baum.dateien.size();
  std::vector<int> offen(n);
  for (std::size_t i = 0; i < n; ++i)
    offen[i] = ::openat(baum.dateien[i].ordner, baum.dateien[i].name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  char namen[256];
  static char puffer[8192];
  std::printf("Einzelne Aufrufe, ns je Aufruf:\n");
  std::printf("  fstat           %8.0f\n", JeAufruf(n, [&](std::size_t i) { ::fstat(offen[i], &st); }));
  std::printf("  fstatat         %8.0f\n", JeAufruf(n, [&](std::size_t i) {
                ::fstatat(baum.dateien[i].ordner, baum.dateien[i].name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
              }));
  std::printf("  stat (Pfad)     %8.0f\n", JeAufruf(n, [&](std::size_t i) {
                const std::string pfad = baum.wurzel + "/teil" + std::to_string(i / static_cast<std::size_t>(jeOrdner)) +
                                         "/" + baum.dateien[i].name;
                ::stat(pfad.c_str(), &st);
              }));
  std::printf("  flistxattr      %8.0f\n", JeAufruf(n, [&](std::size_t i) { ::flistxattr(offen[i], namen, sizeof namen); }));
  std::printf("  openat + close  %8.0f\n", JeAufruf(n, [&](std::size_t i) {
                ::close(::openat(baum.dateien[i].ordner, baum.dateien[i].name.c_str(), O_RDONLY | O_CLOEXEC));
              }));
  std::printf("  read 5 KB       %8.0f\n", JeAufruf(n, [&](std::size_t i) { if (::pread(offen[i], puffer, sizeof puffer, 0) < 0) Fehler("pread"); }));
  std::printf("  fcntl F_GETFL   %8.0f\n", JeAufruf(n, [&](std::size_t i) { ::fcntl(offen[i], F_GETFL); }));
  for (int fd : offen) ::close(fd);
  std::printf("  O_TMPFILE+write %8.0f\n", JeAufruf(n, [&](std::size_t i) { NeuSchreiben(baum.dateien[i]); }));
  // ext4 starts writing a file's data when it is renamed over another
  // (auto_da_alloc); after the sync there is nothing left to start.
  std::printf("  syncfs          %8.0f (einmal, nach allen Schreibvorgaengen)\n",
              JeAufruf(1, [&](std::size_t) { ::syncfs(baum.ordner.front()); }));
  std::printf("  linkat          %8.0f\n", JeAufruf(n, [&](std::size_t i) {
                const Datei& d = baum.dateien[i];
                if (::linkat(d.neu, "", d.ordner, ("." + d.name + ".neu").c_str(), AT_EMPTY_PATH) != 0) {
                  const std::string quelle = "/proc/self/fd/" + std::to_string(d.neu);
                  if (::linkat(AT_FDCWD, quelle.c_str(), d.ordner, ("." + d.name + ".neu").c_str(),
                               AT_SYMLINK_FOLLOW) != 0)
                    Fehler("linkat");
                }
              }));
  std::printf("  renameat        %8.0f\n", JeAufruf(n, [&](std::size_t i) {
                const Datei& d = baum.dateien[i];
                ::renameat(d.ordner, ("." + d.name + ".neu").c_str(), d.ordner, d.name.c_str());
              }));
  std::printf("  close (neu)     %8.0f\n", JeAufruf(n, [&](std::size_t i) { ::close(baum.dateien[i].neu); }));
  std::printf("  syncfs          %8.0f (einmal, nach allen Umbenennungen)\n",
              JeAufruf(1, [&](std::size_t) { ::syncfs(baum.ordner.front()); }));
  std::string befehl = "rm -rf '" + baum.wurzel + "'";
  return std::system(befehl.c_str()) == 0 ? 0 : 1;
}
