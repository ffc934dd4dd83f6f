#include "Baum.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "Meldungen.h"
#include "Textdatei.h"

namespace umlautix::cli {
namespace {

bool EndetMit(std::string_view name, std::string_view endung) {
  if (name.size() < endung.size()) return false;
  const std::string_view schluss = name.substr(name.size() - endung.size());
  return std::equal(schluss.begin(), schluss.end(), endung.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::string Verbinden(const std::string& ordner, const char* name) {
  return !ordner.empty() && ordner.back() == '/' ? ordner + name : ordner + '/' + name;
}

void Durchlaufen(const std::string& ordner, std::vector<Fund>& funde) {
  DIR* d = ::opendir(ordner.c_str());
  if (d == nullptr) {
    const int fehler = errno;
    funde.push_back({ordner, MitPunkt("Ordner " + ordner + " kann nicht ge\xC3\xB6" "ffnet werden. " +
                                      Systemgrund(fehler))});
    return;
  }
  std::vector<std::string> namen;
  while (const dirent* eintrag = ::readdir(d)) {
    const std::string_view name = eintrag->d_name;
    if (name != "." && name != "..") namen.emplace_back(name);
  }
  ::closedir(d);
  std::sort(namen.begin(), namen.end());

  for (const std::string& name : namen) {
    const std::string pfad = Verbinden(ordner, name.c_str());
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0) continue;  // gone since it was listed
    if (S_ISDIR(st.st_mode)) {
      Durchlaufen(pfad, funde);
    } else if (HatTextEndung(name)) {
      // A link counts as what it points at; one to a folder is not entered.
      if (S_ISLNK(st.st_mode) && ::stat(pfad.c_str(), &st) != 0) continue;
      if (S_ISREG(st.st_mode)) funde.push_back({pfad, {}});
    }
  }
}

}  // namespace

bool HatTextEndung(std::string_view name) {
  return EndetMit(name, ".txt") || IstSeite(name);
}

bool IstSeite(std::string_view name) {
  return EndetMit(name, ".htm") || EndetMit(name, ".html") || EndetMit(name, ".shtml");
}

std::vector<Fund> Sammeln(const std::vector<std::string>& pfade) {
  std::vector<Fund> funde;
  for (const std::string& pfad : pfade) {
    struct stat st {};
    if (pfad != "-" && ::stat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      Durchlaufen(pfad, funde);
    else
      funde.push_back({pfad, {}});  // opening it tells what is wrong
  }
  return funde;
}

void OhneDoppelte(std::vector<Fund>& funde) {
  std::set<std::pair<dev_t, ino_t>> gesehen;
  funde.erase(std::remove_if(funde.begin(), funde.end(),
                             [&](const Fund& fund) {
                               struct stat st {};
                               if (!fund.fehler.empty() || fund.pfad == "-" ||
                                   ::stat(fund.pfad.c_str(), &st) != 0)
                                 return false;
                               return !gesehen.insert({st.st_dev, st.st_ino}).second;
                             }),
              funde.end());
}

}  // namespace umlautix::cli
