#include "Stapel.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "Meldungen.h"
#include "Parallel.h"
#include "Textdatei.h"

namespace umlautix::cli {
namespace {

using Art = TextdateiFehler::Art;

// More files in a batch save little: the disk is paid for once in 256 files
// already (bench/ersetzen_schritte.cpp).
constexpr std::size_t kHoechstens = 256;

// A file that waits holds two descriptors (the file as read and its new
// version); a batch waits with up to four times as many converted ahead of
// it, and twice as many wait to be closed, with one each. So a batch takes
// a fourteenth of the descriptors that the walk's folders leave.
struct Groessen {
  std::size_t stapel, vorlauf;
};
Groessen Stapelgroesse(const std::vector<Fund>& funde, const Einstellungen& einstellung) {
  if (einstellung.stapel > 0) return {einstellung.stapel, 4 * einstellung.stapel};
  rlimit grenze{};
  if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0) grenze.rlim_cur = 1024;
  std::set<const OffenerOrdner*> ordner;
  for (const Fund& fund : funde) ordner.insert(fund.ordner.get());
  const std::size_t erlaubt = grenze.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(grenze.rlim_cur);
  const std::size_t belegt = ordner.size() + 64;
  const std::size_t frei = erlaubt > belegt ? erlaubt - belegt : 0;
  const std::size_t stapel = std::clamp<std::size_t>(frei / 14, 1, kHoechstens);
  return {stapel, 4 * stapel};
}

// Puts what `fds` hold on the disk: with one descriptor that one file
// (fsync), with more the whole file system once (syncfs), and where that
// reports an error, each of them again to find which. Returns the error of
// each, 0 where it is on the disk; a file system that cannot sync at all
// (EINVAL from fsync) has nothing to report.
std::vector<int> AufDiePlatte(const std::vector<int>& fds) {
  std::vector<int> fehler(fds.size(), 0);
  if (fds.size() > 1 && ::syncfs(fds.front()) == 0) return fehler;
  for (std::size_t k = 0; k < fds.size(); ++k)
    if (::fsync(fds[k]) != 0 && errno != EINVAL) fehler[k] = errno;
  return fehler;
}

// Closes the files of finished batches on threads of its own, while the
// next batch goes on: the last close of a file that was replaced frees
// it, which waits for the disk (about 0.1 ms a file here), and many such
// waits overlap. At most `hoechstens` wait to be closed.
class Schliesser {
 public:
  explicit Schliesser(std::size_t hoechstens) : hoechstens_(hoechstens) {}
  Schliesser(const Schliesser&) = delete;
  Schliesser& operator=(const Schliesser&) = delete;
  ~Schliesser() {
    {
      std::lock_guard<std::mutex> halt(sperre_);
      ende_ = true;
    }
    arbeit_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Abgeben(std::vector<std::unique_ptr<Wartend>> wartend) {
    std::unique_lock<std::mutex> halt(sperre_);
    raum_.wait(halt, [&] { return warteschlange_.size() < hoechstens_; });
    for (auto& w : wartend) warteschlange_.push_back(std::move(w));
    while (threads_.size() < kFaeden) {
      try {
        threads_.emplace_back([this] { Arbeiten(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    if (threads_.empty()) {
      // No thread to be had: closed right here.
      warteschlange_.clear();
      return;
    }
    arbeit_.notify_all();
  }

 private:
  static constexpr std::size_t kFaeden = 4;

  void Arbeiten() {
    for (;;) {
      std::unique_ptr<Wartend> naechstes;
      {
        std::unique_lock<std::mutex> halt(sperre_);
        arbeit_.wait(halt, [&] { return !warteschlange_.empty() || ende_; });
        if (warteschlange_.empty()) return;
        naechstes = std::move(warteschlange_.front());
        warteschlange_.pop_front();
      }
      naechstes.reset();
      raum_.notify_one();
    }
  }

  const std::size_t hoechstens_;
  std::mutex sperre_;
  std::condition_variable arbeit_, raum_;
  std::deque<std::unique_ptr<Wartend>> warteschlange_;
  std::vector<std::thread> threads_;
  bool ende_ = false;
};

class Stapel {
 public:
  Stapel(const Einstellungen& einstellung, const std::function<void(Bericht&)>& melden, std::size_t groesse)
      : einstellung_(einstellung), melden_(melden), groesse_(groesse) {}

  // Takes the report of the next input. One whose file waits joins the
  // batch; every report waits behind the batch's, so that they go out in
  // order.
  void Aufnehmen(Bericht& bericht) {
    if (!bericht.wartend && berichte_.empty()) {
      melden_(bericht);
      return;
    }
    wartend_ += bericht.wartend ? 1 : 0;
    berichte_.push_back(std::move(bericht));
    if (wartend_ >= groesse_) Abschliessen();
  }

  void Abschliessen() {
    std::vector<Bericht*> offen;
    for (Bericht& b : berichte_)
      if (b.wartend) offen.push_back(&b);
    if (!offen.empty()) {
      Schritt(Stapelschritt::Geschrieben);
      Dauerhaft(offen);
      Schritt(Stapelschritt::Dauerhaft);
      std::vector<Bericht*> eingesetzt;
      for (Bericht* b : offen) {
        if (!b->wartend) continue;
        try {
          b->wartend->ersetzung->Einsetzen(&einstellung_.beimSpeichern);
          eingesetzt.push_back(b);
        } catch (const TextdateiFehler& fehler) {
          Fehlgeschlagen(*b, Dateimeldung(fehler, b->wartend->pfad));
        }
        Schritt(Stapelschritt::Eingesetzt);
      }
      Schritt(Stapelschritt::VorOrdnern);
      OrdnerDauerhaft(eingesetzt);
      Loslassen(offen);
    }
    for (Bericht& b : berichte_) melden_(b);
    berichte_.clear();
    wartend_ = 0;
  }

 private:
  void Schritt(Stapelschritt schritt) const {
    if (einstellung_.imStapel) einstellung_.imStapel(schritt);
  }

  static void Fehlgeschlagen(Bericht& bericht, std::string meldung) {
    // A note from the conversion (--alle) stays in front.
    bericht.fehler = bericht.fehler.empty() ? std::move(meldung) : bericht.fehler + "\n" + meldung;
    bericht.fehlgeschlagen = true;
  }

  // Step 2, by file system. A new version that cannot be put on the disk
  // goes, and its file stays as it is.
  void Dauerhaft(const std::vector<Bericht*>& offen) {
    std::map<unsigned long long, std::vector<Bericht*>> geraete;
    for (Bericht* b : offen) geraete[b->wartend->ersetzung->Geraet()].push_back(b);
    for (auto& [geraet, berichte] : geraete) {
      std::vector<int> fds;
      for (Bericht* b : berichte) fds.push_back(b->wartend->ersetzung->Neu());
      const std::vector<int> fehler = AufDiePlatte(fds);
      for (std::size_t k = 0; k < berichte.size(); ++k) {
        if (fehler[k] == 0) continue;
        Fehlgeschlagen(*berichte[k], Dateimeldung(TextdateiFehler(Art::Schreiben, fehler[k]), berichte[k]->wartend->pfad));
        berichte[k]->wartend.reset();
      }
    }
  }

  // Step 4: each folder once, by file system as the files.
  void OrdnerDauerhaft(const std::vector<Bericht*>& eingesetzt) {
    std::map<unsigned long long, std::map<int, std::vector<Bericht*>>> geraete;
    for (Bericht* b : eingesetzt) geraete[b->wartend->ersetzung->Geraet()][b->wartend->ordner->fd()].push_back(b);
    for (auto& [geraet, ordner] : geraete) {
      std::vector<int> fds;
      for (const auto& [fd, berichte] : ordner) fds.push_back(fd);
      const std::vector<int> fehler = AufDiePlatte(fds);
      std::size_t k = 0;
      for (const auto& [fd, berichte] : ordner) {
        if (fehler[k] != 0)
          for (Bericht* b : berichte)
            Fehlgeschlagen(*b, MitPunkt(Benannt(b->wartend->pfad) +
                                        " ist umgewandelt, doch ihr neuer Eintrag im Ordner ist nicht sicher auf "
                                        "der Platte. " + Systemgrund(fehler[k])));
        ++k;
      }
    }
  }

  // The files as they were read, and the rest of what waited, go to the
  // Schliesser.
  void Loslassen(const std::vector<Bericht*>& offen) {
    std::vector<std::unique_ptr<Wartend>> wartend;
    for (Bericht* b : offen)
      if (b->wartend) wartend.push_back(std::move(b->wartend));
    schliesser_.Abgeben(std::move(wartend));
  }

  const Einstellungen& einstellung_;
  const std::function<void(Bericht&)>& melden_;
  const std::size_t groesse_;
  std::vector<Bericht> berichte_;
  std::size_t wartend_ = 0;
  Schliesser schliesser_{2 * groesse_};
};

}  // namespace

void VorOrtUmschreiben(const std::vector<Fund>& funde, const Einstellungen& einstellung, unsigned faeden,
                       const std::function<void(Bericht&)>& melden) {
  Einstellungen gestapelt = einstellung;
  gestapelt.stapeln = true;
  const Groessen groessen = Stapelgroesse(funde, einstellung);
  Stapel stapel(gestapelt, melden, groessen.stapel);
  Parallel(
      funde.size(), faeden, [&](std::size_t i) { return Bearbeiten(funde[i], gestapelt); },
      [&](Bericht& bericht) { stapel.Aufnehmen(bericht); }, groessen.vorlauf);
  stapel.Abschliessen();
}

}  // namespace umlautix::cli
