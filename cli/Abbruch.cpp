#include "Abbruch.h"

#include <signal.h>

#include "Textdatei.h"

namespace umlautix::cli {
namespace {

// An interrupted save leaves nothing behind: the new file's name, if it
// has one yet, goes, and the program ends as the signal would end it. A
// write through a file's name raises the signal again once it is whole.
extern "C" void Abbrechen(int signal) {
  if (umlautix::AbbruchAufschieben(signal)) return;
  umlautix::ZwischendateienEntfernen();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered on return, with the default action
}

}  // namespace

void AufraeumenBeiSignalen() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction alt {};
    if (::sigaction(signal, nullptr, &alt) == 0 && alt.sa_handler == SIG_IGN) continue;
    struct sigaction neu {};
    neu.sa_handler = Abbrechen;
    sigemptyset(&neu.sa_mask);
    // A signal held back while a file is written through its name must not
    // fail a system call of that write or of another thread's work.
    neu.sa_flags = SA_RESTART;
    ::sigaction(signal, &neu, nullptr);
  }
}

}  // namespace umlautix::cli
