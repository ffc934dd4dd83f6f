#include "Dokument.h"

#include <utility>

#include "Html.h"
#include "Umwandlung.h"
#include "Wartecursor.h"

namespace umlautix {

TDokument::TDokument(TMemo& feld, TOpenDialog& oeffnen, TSaveDialog& speichern)
    : feld_(feld), oeffnen_(oeffnen), speichern_(speichern) {}

bool TDokument::NichtsZuVerlieren() const {
  return OffenerName().isEmpty() && feld_.TextLaenge() == 0;
}

bool TDokument::IstHtml() const { return IstHtmlDokument(OffenerName().toStdString()); }

QString TDokument::Warnmeldung() const {
  return QString::fromStdString(umlautix::Warnmeldung(OffenerName().toStdString()));
}

bool TDokument::InOffeneDateiSpeichern() {
  if (OffenerName().isEmpty()) return false;
  feld_.Speichern(OffenerName());
  return true;
}

bool TDokument::InBekannteDateiSpeichern() {
  if (InOffeneDateiSpeichern()) return true;
  if (Speichername().isEmpty()) return false;
  feld_.Speichern(Speichername());
  return true;
}

bool TDokument::MitDialogSpeichern() {
  if (!speichern_.Execute()) return false;
  feld_.Speichern(Speichername());
  return true;
}

void TDokument::SpeichernUnter() {
  MitDialogSpeichern();
  oeffnen_.FileName = Speichername();
}

void TDokument::Oeffnen() {
  const QString bisher = OffenerName();
  if (!oeffnen_.Execute()) return;
  Laden(std::exchange(oeffnen_.FileName, bisher));
}

void TDokument::Laden(const QString& pfad) {
  // The name is the file's only once it has loaded: a name left at a file
  // that failed to load would let the next save write this text into it.
  if (!feld_.Laden(pfad)) return;  // cancelled: nothing has changed
  oeffnen_.FileName = pfad;
}

void TDokument::Verwerfen() {
  feld_.ErsetzeGanzenText({});
  oeffnen_.FileName.clear();
  speichern_.FileName.clear();
}

namespace {

// The lists never reach across a line break, so they convert line by line.
TMemo::Umwandler Umwandler(const Folge& liste) {
  return [&liste](std::string_view stueck) { return Umwandeln(stueck, liste); };
}

}  // namespace

void TDokument::GanzenTextUmwandeln(const Folge& liste) {
  const Wartecursor warten;
  feld_.GanzenTextUmwandeln(Umwandler(liste));
}

void TDokument::SelektionUmwandeln(const Folge& liste) {
  const Wartecursor warten;
  feld_.SelektionUmwandeln(Umwandler(liste));
}

}  // namespace umlautix
