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
  // The name is the file's only once it has loaded: a name left at a file
  // that failed to load would let the next save write this text into it.
  const QString gewaehlt = std::exchange(oeffnen_.FileName, bisher);
  feld_.Laden(gewaehlt);
  oeffnen_.FileName = gewaehlt;
}

void TDokument::Verwerfen() {
  feld_.ErsetzeGanzenText({});
  oeffnen_.FileName.clear();
  speichern_.FileName.clear();
}

void TDokument::GanzenTextUmwandeln(const Folge& liste) {
  const Wartecursor warten;
  feld_.ErsetzeGanzenText(Umwandeln(feld_.GanzerText(), liste));
}

void TDokument::SelektionUmwandeln(const Folge& liste) {
  const Wartecursor warten;
  feld_.ErsetzeSelektion(Umwandeln(feld_.SelektierterText(), liste));
}

}  // namespace umlautix
