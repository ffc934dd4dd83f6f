#include "Erkennung.h"

#include <algorithm>
#include <string>

namespace umlautix::cli {

bool Utf8Pruefer::Weiter(std::string_view stueck) {
  for (std::size_t i = 0; gueltig_ && i < stueck.size(); ++i) {
    const auto b = static_cast<unsigned char>(stueck[i]);
    if (offen_ > 0) {
      if (b < untergrenze_ || b > obergrenze_) {
        gueltig_ = false;
        break;
      }
      untergrenze_ = 0x80;
      obergrenze_ = 0xBF;
      --offen_;
      continue;
    }
    if (b < 0x80) {
      // Runs of ASCII are the common case; skip them eight at a time.
      std::size_t j = i + 1;
      while (j + 8 <= stueck.size()) {
        unsigned long long acht;
        std::copy_n(stueck.data() + j, 8, reinterpret_cast<char*>(&acht));
        if (acht & 0x8080808080808080ULL) break;
        j += 8;
      }
      i = j - 1;
      continue;
    }
    mehrbyte_ = true;
    // Overlong forms, surrogates and code points above U+10FFFF are not
    // UTF-8: the bounds of the second byte exclude them.
    if (b >= 0xC2 && b <= 0xDF) {
      offen_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      offen_ = 2;
      if (b == 0xE0) untergrenze_ = 0xA0;
      if (b == 0xED) obergrenze_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      offen_ = 3;
      if (b == 0xF0) untergrenze_ = 0x90;
      if (b == 0xF4) obergrenze_ = 0x8F;
    } else {
      gueltig_ = false;
    }
  }
  return gueltig_;
}

Bom BomAm(std::string_view anfang) {
  if (anfang.substr(0, 3) == "\xEF\xBB\xBF") return Bom::Utf8;
  if (anfang.substr(0, 2) == "\xFF\xFE" || anfang.substr(0, 2) == "\xFE\xFF" ||
      anfang.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
    return Bom::Utf16oder32;
  return Bom::Keine;
}

std::optional<Kodierung> MetaZeichensatz(std::string_view anfang) {
  std::string klein(anfang.substr(0, 1024));
  std::transform(klein.begin(), klein.end(), klein.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  for (std::size_t meta = klein.find("<meta"); meta != std::string::npos;
       meta = klein.find("<meta", meta + 1)) {
    const std::size_t schluss = std::min(klein.find('>', meta), klein.size());
    const std::string_view tag = std::string_view(klein).substr(meta, schluss - meta);
    std::size_t i = tag.find("charset");
    if (i == std::string_view::npos) continue;
    i += 7;
    auto leer = [&] {
      while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
        ++i;
    };
    leer();
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    leer();
    while (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) ++i;
    std::size_t ende = i;
    while (ende < tag.size() && tag[ende] != '"' && tag[ende] != '\'' && tag[ende] != ';' &&
           tag[ende] != ' ' && tag[ende] != '/' && tag[ende] != '\t')
      ++ende;
    const std::string_view name = tag.substr(i, ende - i);
    return name == "utf-8" || name == "utf8" ? Kodierung::Utf8 : Kodierung::Cp1252;
  }
  return std::nullopt;
}

}  // namespace umlautix::cli
