#pragma once

#include <string>
#include <vector>

#include "Auftrag.h"

namespace umlautix::cli {

struct Optionen {
  Einstellungen einstellung;
  std::vector<std::string> pfade;
  bool hilfe = false;
  bool version = false;
  std::string fehler;  // a usage error, worded for standard error
};

Optionen Auswerten(int argc, char* argv[]);

extern const char* const kProgramm;
std::string Hilfetext();
std::string Versionstext();

}  // namespace umlautix::cli
