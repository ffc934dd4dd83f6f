#include "Hinweisfenster.h"

#include "Umwandlung.h"

namespace umlautix {

THinweis* Hinweis = nullptr;

THinweis::THinweis(TDokument& dokument) : TWarnfenster(dokument, HinMitKlammerFolge, 16) {
  Ja->OnClick = [this] { JaClick(Ja); };
  Nein->OnClick = [this] { NeinClick(Nein); };
}

void THinweis::NeinClick(QObject*) { ZumHauptfensterZurueck(*this); }

void THinweis::JaClick(QObject*) { TrotzdemUmwandeln(); }

}  // namespace umlautix
