/*
 * Builds the backward-conversion warning. Its base gets RueckFolge and a text top of 8; Ja2
 * converts the selection and Nein2 returns to the main window.
 */
#include "Hinweisfenster2.h"

#include "Umwandlung.h"

namespace umlautix {

THinweis2* Hinweis2 = nullptr;

THinweis2::THinweis2(TDokument& dokument) : TWarnfenster(dokument, RueckFolge, 8) {
  Ja2->OnClick = [this] { Ja2Click(Ja2); };
  Nein2->OnClick = [this] { Nein2Click(Nein2); };
}

void THinweis2::Ja2Click(QObject*) { TrotzdemUmwandeln(); }

void THinweis2::Nein2Click(QObject*) { ZumHauptfensterZurueck(*this); }

}  // namespace umlautix
