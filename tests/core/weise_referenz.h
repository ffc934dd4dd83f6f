#pragma once

// The ways of converting that Umwandlungsweise chooses, written with the
// step-by-step rule: the lists with their characters in UTF-8, and the text
// cut at every '&' that stays.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Umwandlung.h"

namespace umlautix::testhilfe {

// Every character of `text` above 0x7F (all of them below U+0100) in UTF-8.
inline std::string Latin1NachUtf8(std::string_view text) {
  std::string utf8;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

// The pairs of a list with search text and replacement in UTF-8.
class Utf8Folge {
 public:
  explicit Utf8Folge(const Folge& liste) {
    for (const Paar& paar : liste) texte_.emplace_back(Latin1NachUtf8(paar.suche), Latin1NachUtf8(paar.ersatz));
    for (const auto& [suche, ersatz] : texte_) paare_.push_back({suche, ersatz});
  }
  Folge folge() const { return Folge(paare_.data(), paare_.size()); }

 private:
  std::vector<std::pair<std::string, std::string>> texte_;
  std::vector<Paar> paare_;
};

inline std::string Erwartet(std::string_view text, const Folge& liste, const Umwandlungsweise& weise) {
  const Utf8Folge utf8(liste);
  const Folge folge = weise.utf8 ? utf8.folge() : liste;
  const bool hin = liste.begin() != RueckFolge.begin();
  std::string ergebnis;
  std::size_t von = 0;
  for (std::size_t i = text.find('&'); hin && weise.undBleibt && i != std::string_view::npos;
       i = text.find('&', i + 1)) {
    if (!weise.undBleibt(text, i)) continue;
    ergebnis += UmwandelnSchrittweise(text.substr(von, i - von), folge) + "&";
    von = i + 1;
  }
  return ergebnis + UmwandelnSchrittweise(text.substr(von), folge);
}

// A rule for the '&' that stays, simple enough to be sure of.
inline bool AmpOderNbspBleibt(std::string_view text, std::size_t pos) {
  return text.substr(pos, 5) == "&amp;" || text.substr(pos, 6) == "&nbsp;";
}

}  // namespace umlautix::testhilfe
