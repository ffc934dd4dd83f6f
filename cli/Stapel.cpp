#include "Stapel.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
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
// version); a batch is filled with up to four times as many converted
// ahead of it, one more waits while another is finished, the one before
// waits for its folders to be synced, and twice as many wait to be
// closed, with one each. So a batch takes a twentieth of the descriptors
// that the walk's folders leave.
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
  const std::size_t stapel = std::clamp<std::size_t>(frei / 20, 1, kHoechstens);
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
// it, which mostly waits for the file system's journal (about 0.1 ms a
// file here), and many such waits overlap. With four threads the batches
// waited for them; sixteen keep up. At most `hoechstens` wait to be
// closed.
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
  static constexpr std::size_t kFaeden = 16;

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

// Takes the reports in the order of the inputs and finishes each full
// batch on a thread of its own, so that the threads that convert go on
// meanwhile: a batch waits for the disk twice, and renames one file after
// the other. Batches are finished one after the other, in their order,
// and every report goes to `melden` from one thread at a time, in order.
class Stapel {
 public:
  Stapel(const Einstellungen& einstellung, const std::function<void(Bericht&)>& melden, std::size_t groesse)
      : einstellung_(einstellung), melden_(melden), groesse_(groesse) {}
  Stapel(const Stapel&) = delete;
  Stapel& operator=(const Stapel&) = delete;
  // A run that ended early drops the batches not yet begun: their new
  // versions have no name, and their files stay as they are.
  ~Stapel() {
    {
      std::lock_guard<std::mutex> halt(sperre_);
      ende_ = true;
      schlange_.clear();
    }
    arbeit_.notify_all();
    if (faden_.joinable()) faden_.join();
  }

  // Takes the report of the next input. One whose file waits joins the
  // batch; every report waits behind the batch's, so that they go out in
  // order. Raises what finishing a batch before raised.
  void Aufnehmen(Bericht& bericht) {
    if (!bericht.wartend && berichte_.empty()) {
      std::unique_lock<std::mutex> halt(sperre_);
      Pruefen();
      // Nothing before it is still to be reported.
      if (offen_ == 0) {
        halt.unlock();
        melden_(bericht);
        return;
      }
    }
    wartend_ += bericht.wartend ? 1 : 0;
    berichte_.push_back(std::move(bericht));
    if (wartend_ >= groesse_) Weiterreichen();
  }

  // Finishes the last batch and waits until every report is out.
  void Abschliessen() {
    if (!berichte_.empty()) Weiterreichen();
    std::unique_lock<std::mutex> halt(sperre_);
    frei_.wait(halt, [&] { return (schlange_.empty() && !beschaeftigt_) || fehler_; });
    Pruefen();
    halt.unlock();
    Zuletzt();
  }

 private:
  // At most one batch waits while another is finished.
  static constexpr std::size_t kWartend = 1;

  void Pruefen() const {
    if (fehler_) std::rethrow_exception(fehler_);
  }

  // Hands the batch being filled to the thread that finishes batches, or
  // finishes it here where no thread can be had.
  void Weiterreichen() {
    std::vector<Bericht> berichte = std::move(berichte_);
    berichte_.clear();
    wartend_ = 0;
    std::unique_lock<std::mutex> halt(sperre_);
    frei_.wait(halt, [&] { return schlange_.size() < kWartend || fehler_; });
    Pruefen();
    ++offen_;
    if (!faden_.joinable()) {
      try {
        faden_ = std::thread([this] { Arbeiten(); });
      } catch (const std::system_error&) {
        halt.unlock();
        Fertigstellen(berichte);
        return;
      }
    }
    schlange_.push_back(std::move(berichte));
    arbeit_.notify_one();
  }

  void Arbeiten() {
    for (;;) {
      std::vector<Bericht> berichte;
      {
        std::unique_lock<std::mutex> halt(sperre_);
        arbeit_.wait(halt, [&] { return !schlange_.empty() || ende_; });
        if (schlange_.empty()) return;
        berichte = std::move(schlange_.front());
        schlange_.pop_front();
        beschaeftigt_ = true;
      }
      std::exception_ptr fehler;
      try {
        Fertigstellen(berichte);
      } catch (...) {
        fehler = std::current_exception();
      }
      std::lock_guard<std::mutex> halt(sperre_);
      beschaeftigt_ = false;
      if (fehler) {
        fehler_ = fehler;
        schlange_.clear();
      }
      frei_.notify_all();
    }
  }

  // Steps 2 to 4 of a batch. The folders that a batch changed are put on
  // the disk with the next batch's new versions, in the same sync, and only
  // then are its reports handed on; those of the last batch by Zuletzt.
  void Fertigstellen(std::vector<Bericht>& berichte) {
    std::vector<Bericht*> offen;
    for (Bericht& b : berichte)
      if (b.wartend) offen.push_back(&b);
    if (!offen.empty()) Schritt(Stapelschritt::Geschrieben);
    Dauerhaft(offen, vorigeEingesetzt_);
    if (!offen.empty()) Schritt(Stapelschritt::Dauerhaft);
    VorigeMelden();
    for (Bericht* b : offen) {
      if (!b->wartend) continue;
      try {
        b->wartend->ersetzung->Einsetzen(&einstellung_.beimSpeichern);
        vorigeEingesetzt_.push_back(b);
      } catch (const TextdateiFehler& fehler) {
        Fehlgeschlagen(*b, Dateimeldung(fehler, b->wartend->pfad));
      }
      Schritt(Stapelschritt::Eingesetzt);
    }
    if (!offen.empty()) Schritt(Stapelschritt::VorOrdnern);
    // The vector's elements stay where they are.
    vorige_ = std::move(berichte);
    vorigeDa_ = true;
  }

  // Step 4 of the last batch, and its reports.
  void Zuletzt() {
    Dauerhaft({}, vorigeEingesetzt_);
    VorigeMelden();
  }

  // The reports of the batch before, whose folders are on the disk now;
  // its files as they were read, and the rest of what waited, go to the
  // Schliesser.
  void VorigeMelden() {
    if (!vorigeDa_) return;
    std::vector<std::unique_ptr<Wartend>> wartend;
    for (Bericht& b : vorige_)
      if (b.wartend) wartend.push_back(std::move(b.wartend));
    if (!wartend.empty()) schliesser_.Abgeben(std::move(wartend));
    vorigeEingesetzt_.clear();
    std::vector<Bericht> berichte = std::move(vorige_);
    vorige_.clear();
    vorigeDa_ = false;
    for (Bericht& b : berichte) melden_(b);
    std::lock_guard<std::mutex> halt(sperre_);
    --offen_;
  }

  void Schritt(Stapelschritt schritt) const {
    if (einstellung_.imStapel) einstellung_.imStapel(schritt);
  }

  static void Fehlgeschlagen(Bericht& bericht, std::string meldung) {
    // A note from the conversion (--alle) stays in front.
    bericht.fehler = bericht.fehler.empty() ? std::move(meldung) : bericht.fehler + "\n" + meldung;
    bericht.fehlgeschlagen = true;
  }

  // Steps 2 and 4 (Fertigstellen), by file system: the new versions in
  // `neu` and the folders of the files in `ordnerVon`, with one sync where
  // there are several. A new version that cannot be put on the disk goes,
  // and its file stays as it is.
  void Dauerhaft(const std::vector<Bericht*>& neu, const std::vector<Bericht*>& ordnerVon) {
    // A new version (datei) or a folder with the files renamed in it.
    struct Ziel {
      int fd;
      Bericht* datei;
      std::vector<Bericht*> darin;
    };
    std::map<unsigned long long, std::vector<Ziel>> geraete;
    for (Bericht* b : neu) geraete[b->wartend->ersetzung->Geraet()].push_back({b->wartend->ersetzung->Neu(), b, {}});
    std::map<std::pair<unsigned long long, int>, std::size_t> ordner;
    for (Bericht* b : ordnerVon) {
      const unsigned long long geraet = b->wartend->ersetzung->Geraet();
      const int fd = b->wartend->ordner->fd();
      std::vector<Ziel>& ziele = geraete[geraet];
      const auto [stelle, neuer] = ordner.try_emplace({geraet, fd}, ziele.size());
      if (neuer) ziele.push_back({fd, nullptr, {}});
      ziele[stelle->second].darin.push_back(b);
    }
    for (auto& [geraet, ziele] : geraete) {
      std::vector<int> fds;
      for (const Ziel& ziel : ziele) fds.push_back(ziel.fd);
      const std::vector<int> fehler = AufDiePlatte(fds);
      for (std::size_t k = 0; k < ziele.size(); ++k) {
        if (fehler[k] == 0) continue;
        if (Bericht* b = ziele[k].datei) {
          Fehlgeschlagen(*b, Dateimeldung(TextdateiFehler(Art::Schreiben, fehler[k]), b->wartend->pfad));
          b->wartend.reset();
        }
        for (Bericht* b : ziele[k].darin)
          Fehlgeschlagen(*b, MitPunkt(Benannt(b->wartend->pfad) +
                                      " ist umgewandelt, doch ihr neuer Eintrag im Ordner ist nicht sicher auf "
                                      "der Platte. " + Systemgrund(fehler[k])));
      }
    }
  }

  const Einstellungen& einstellung_;
  const std::function<void(Bericht&)>& melden_;
  const std::size_t groesse_;
  // The batch being filled, on the calling thread.
  std::vector<Bericht> berichte_;
  std::size_t wartend_ = 0;
  Schliesser schliesser_{2 * groesse_};
  // The batch before, on the thread that finishes batches: its reports,
  // and those of its files that took their place, whose folders are not
  // yet on the disk.
  std::vector<Bericht> vorige_;
  std::vector<Bericht*> vorigeEingesetzt_;
  bool vorigeDa_ = false;
  // Batches handed on, and the thread that finishes them.
  std::mutex sperre_;
  std::condition_variable arbeit_, frei_;
  std::deque<std::vector<Bericht>> schlange_;
  bool beschaeftigt_ = false;
  // Batches handed on whose reports are not yet out; with sperre_.
  std::size_t offen_ = 0;
  bool ende_ = false;
  std::exception_ptr fehler_;
  std::thread faden_;
};

}  // namespace

void VorOrtUmschreiben(const std::vector<Fund>& funde, const Einstellungen& einstellung, unsigned faeden,
                       const std::function<void(Bericht&)>& melden) {
  Einstellungen gestapelt = einstellung;
  gestapelt.stapeln = true;
  gestapelt.sicherungenAnderswo = SicherungenImTemporaerenOrdner();
  const Groessen groessen = Stapelgroesse(funde, einstellung);
  Stapel stapel(gestapelt, melden, groessen.stapel);
  Parallel(
      funde.size(), faeden, [&](std::size_t i) { return Bearbeiten(funde[i], gestapelt); },
      [&](Bericht& bericht) { stapel.Aufnehmen(bericht); }, groessen.vorlauf);
  stapel.Abschliessen();
}

}  // namespace umlautix::cli
