#pragma once

// Ersetzungslisten zwischen Windows-1252-Text und HTML-Zeichenreferenzen.
//
// Ein Text ist ein std::string aus Windows-1252-Bytes, ein Byte je Zeichen.
// Zeilenumbrueche (CR LF) werden nie angefasst.

#include <cstddef>
#include <string>
#include <string_view>

namespace umlautix {

// Ein Ersetzungsschritt: jedes Vorkommen von `suche` wird zu `ersatz`.
struct Paar {
  std::string_view suche;
  std::string_view ersatz;
};

// Geordnete, nicht besitzende Sicht auf eine Liste von Paaren. Die Paare
// muessen so lange leben wie die Folge benutzt wird.
class Folge {
 public:
  constexpr Folge(const Paar* paare, std::size_t anzahl) noexcept
      : paare_(paare), anzahl_(anzahl) {}
  template <std::size_t N>
  constexpr Folge(const Paar (&paare)[N]) noexcept : paare_(paare), anzahl_(N) {}

  constexpr const Paar* begin() const noexcept { return paare_; }
  constexpr const Paar* end() const noexcept { return paare_ + anzahl_; }
  constexpr std::size_t size() const noexcept { return anzahl_; }
  constexpr const Paar& operator[](std::size_t i) const noexcept { return paare_[i]; }

 private:
  const Paar* paare_;
  std::size_t anzahl_;
};

// Umlaute, scharfes s und "&" werden zu Referenzen; spitze Klammern und
// Anfuehrungszeichen bleiben stehen, damit vorhandenes HTML-Markup heil bleibt.
extern const Folge HinOhneKlammerFolge;
// Wie HinOhneKlammerFolge, zusaetzlich werden '"', '<' und '>' geschuetzt.
extern const Folge HinMitKlammerFolge;
// Macht beide Hin-Folgen rueckgaengig. "&amp;" kommt zuletzt, damit ein
// geschuetztes "&amp;auml;" zu "&auml;" wird und nicht zu einem Umlaut.
extern const Folge RueckFolge;

// Wendet die Paare der Reihe nach an, jedes auf das Ergebnis des vorigen.
// Ein Paar ersetzt alle Vorkommen von links nach rechts ohne Ueberlappung
// (gross/klein wird unterschieden); eingesetzter Text wird vom selben Paar
// nicht erneut durchsucht. Ein Paar mit leerem Suchtext bewirkt nichts.
//
// Fuer die drei eingebauten Folgen geschieht das in einem einzigen Durchlauf
// mit genau einer Speicheranforderung fuer das Ergebnis; jede andere Folge
// wird Schritt fuer Schritt abgearbeitet. Das Ergebnis ist in beiden Faellen
// dasselbe wie bei UmwandelnSchrittweise.
std::string Umwandeln(std::string_view text, const Folge& liste);

// Dasselbe in einen vorhandenen String, dessen Inhalt ersetzt wird und
// dessen Speicher weiterbenutzt wird, wenn er reicht: fuer Text, der in
// vielen Stuecken kommt. `text` darf nicht in `ergebnis` liegen.
void Umwandeln(std::string_view text, const Folge& liste, std::string& ergebnis);

// Die langsame, offensichtliche Form der Regel oben: ein Durchgang und eine
// neue Zeichenkette je Paar. Fuer beliebige Folgen und als Massstab in Tests.
std::string UmwandelnSchrittweise(std::string_view text, const Folge& liste);

}  // namespace umlautix
