// A small X session manager for the session journeys. It speaks XSMP
// through libSM as a desktop's session manager does, so that the program
// meets the real protocol, and it reports on stdout what its clients do:
//
//   SESSION_MANAGER=<address>   first line: where clients register
//   angemeldet                  a client registered (it then gets the
//                               checkpoint without interaction that every
//                               newly registered client gets)
//   interaktion                 a client was allowed to interact
//   gesichert <0|1>             a client finished saving, with success
//   abgebrochen                 a client cancelled the shutdown
//   getrennt                    a client closed its connection
//   abgerissen                  a client went away without closing it
//
// Commands on stdin, one a line:
//   ende <any|none>             end the session: save yourself with shutdown
//                               and that interaction style, then die, unless
//                               a client cancelled.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<IceConn> gVerbindungen;
std::vector<SmsConn> gClients;  // registered, connection still open
bool gAbgebrochen = false;
bool gSitzungsende = false;

void Melden(const char* zeile) {
  std::printf("%s\n", zeile);
  std::fflush(stdout);
}

// Only clients on this machine's local transport: the listener on TCP that
// libICE opens as well takes no one, since the manager asks for no
// authentication.
Bool NurLokal(char* rechner) { return rechner && std::strncmp(rechner, "local/", 6) == 0; }

Status Anmelden(SmsConn verbindung, SmPointer, char*) {
  char* id = SmsGenerateClientID(verbindung);
  if (!id) return 0;
  const Status ok = SmsRegisterClientReply(verbindung, id);
  std::free(id);
  gClients.push_back(verbindung);
  Melden("angemeldet");
  SmsSaveYourself(verbindung, SmSaveLocal, False, SmInteractStyleNone, False);
  return ok;
}

void InteraktionErbeten(SmsConn verbindung, SmPointer, int) {
  Melden("interaktion");
  SmsInteract(verbindung);
}

void InteraktionBeendet(SmsConn, SmPointer, Bool abbrechen) {
  if (abbrechen && gSitzungsende) {
    gAbgebrochen = true;
    Melden("abgebrochen");
  }
}

void SichernErbeten(SmsConn verbindung, SmPointer, int art, Bool ende, int stil, Bool schnell, Bool) {
  SmsSaveYourself(verbindung, art, ende, stil, schnell);
}

void Phase2Erbeten(SmsConn verbindung, SmPointer) { SmsSaveYourselfPhase2(verbindung); }

void Gesichert(SmsConn verbindung, SmPointer, Bool erfolg) {
  Melden(erfolg ? "gesichert 1" : "gesichert 0");
  if (!gSitzungsende) {
    SmsSaveComplete(verbindung);
    return;
  }
  gSitzungsende = false;
  if (gAbgebrochen) SmsShutdownCancelled(verbindung);
  else SmsDie(verbindung);
  gAbgebrochen = false;
}

void Vergessen(SmsConn verbindung) {
  gClients.erase(std::remove(gClients.begin(), gClients.end(), verbindung), gClients.end());
  SmsCleanUp(verbindung);
}

void Getrennt(SmsConn verbindung, SmPointer, int anzahl, char** gruende) {
  SmFreeReasons(anzahl, gruende);
  Vergessen(verbindung);
  Melden("getrennt");
}

void Eigenschaften(SmsConn, SmPointer, int anzahl, SmProp** eigenschaften) {
  for (int i = 0; i < anzahl; ++i) SmFreeProperty(eigenschaften[i]);
  std::free(eigenschaften);
}

void EigenschaftenWeg(SmsConn, SmPointer, int anzahl, char** namen) {
  for (int i = 0; i < anzahl; ++i) std::free(namen[i]);
  std::free(namen);
}

void EigenschaftenLesen(SmsConn verbindung, SmPointer) { SmsReturnProperties(verbindung, 0, nullptr); }

Status NeuerClient(SmsConn, SmPointer, unsigned long* maske, SmsCallbacks* r, char**) {
  r->register_client.callback = Anmelden;
  r->interact_request.callback = InteraktionErbeten;
  r->interact_done.callback = InteraktionBeendet;
  r->save_yourself_request.callback = SichernErbeten;
  r->save_yourself_phase2_request.callback = Phase2Erbeten;
  r->save_yourself_done.callback = Gesichert;
  r->close_connection.callback = Getrennt;
  r->set_properties.callback = Eigenschaften;
  r->delete_properties.callback = EigenschaftenWeg;
  r->get_properties.callback = EigenschaftenLesen;
  *maske = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
           SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
           SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
           SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

void SitzungBeenden(int stil) {
  gSitzungsende = true;
  gAbgebrochen = false;
  for (SmsConn client : gClients) SmsSaveYourself(client, SmSaveBoth, True, stil, False);
}

bool Befehl(const std::string& zeile) {
  if (zeile == "ende any") SitzungBeenden(SmInteractStyleAny);
  else if (zeile == "ende none") SitzungBeenden(SmInteractStyleNone);
  else return false;
  return true;
}

// libICE's default ends the manager when a client goes away; here that is
// reported as "getrennt" and the manager goes on.
void EinAusFehler(IceConn) {}

}  // namespace

int main() {
  IceSetIOErrorHandler(EinAusFehler);
  char fehler[256] = "";
  if (!SmsInitialize("umlautix-test", "1.0", NeuerClient, nullptr, NurLokal, sizeof fehler, fehler)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", fehler);
    return 1;
  }
  int anzahl = 0;
  IceListenObj* horcher = nullptr;
  if (!IceListenForConnections(&anzahl, &horcher, sizeof fehler, fehler)) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", fehler);
    return 1;
  }
  std::vector<IceListenObj> lokal;
  for (int i = 0; i < anzahl; ++i) {
    IceSetHostBasedAuthProc(horcher[i], NurLokal);
    char* adresse = IceGetListenConnectionString(horcher[i]);
    if (std::strncmp(adresse, "local/", 6) == 0) lokal.push_back(horcher[i]);
    std::free(adresse);
  }
  if (lokal.empty()) {
    std::fprintf(stderr, "kein lokaler Zugang\n");
    return 1;
  }
  char* adresse = IceComposeNetworkIdList(static_cast<int>(lokal.size()), lokal.data());
  std::printf("SESSION_MANAGER=%s\n", adresse);
  std::fflush(stdout);
  std::free(adresse);

  std::string eingabe;
  bool eingabeOffen = true;
  for (;;) {
    std::vector<pollfd> fds;
    if (eingabeOffen) fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (int i = 0; i < anzahl; ++i) fds.push_back({IceGetListenConnectionNumber(horcher[i]), POLLIN, 0});
    for (IceConn ice : gVerbindungen) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;

    std::size_t k = 0;
    if (eingabeOffen && fds[k++].revents) {
      char puffer[256];
      const ssize_t n = read(STDIN_FILENO, puffer, sizeof puffer);
      if (n <= 0) return 0;  // the test is over
      eingabe.append(puffer, static_cast<std::size_t>(n));
      for (std::size_t ende; (ende = eingabe.find('\n')) != std::string::npos;) {
        const std::string zeile = eingabe.substr(0, ende);
        eingabe.erase(0, ende + 1);
        if (!Befehl(zeile)) std::fprintf(stderr, "unbekannter Befehl: %s\n", zeile.c_str());
      }
    }
    const std::size_t erster = k;  // the listeners' entries, then the connections'
    k += static_cast<std::size_t>(anzahl);
    std::vector<IceConn> offen;
    for (std::size_t j = 0; j < gVerbindungen.size(); ++j, ++k) {
      IceConn ice = gVerbindungen[j];
      if (!fds[k].revents) {
        offen.push_back(ice);
        continue;
      }
      const IceProcessMessagesStatus s = IceProcessMessages(ice, nullptr, nullptr);
      if (s == IceProcessMessagesConnectionClosed) {
        // libICE has freed it already.
      } else if (s == IceProcessMessagesIOError || IceConnectionStatus(ice) == IceConnectRejected) {
        const std::vector<SmsConn> clients = gClients;
        for (SmsConn client : clients) {
          if (SmsGetIceConnection(client) != ice) continue;
          Vergessen(client);
          Melden("abgerissen");
        }
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
      } else {
        offen.push_back(ice);
      }
    }
    gVerbindungen = offen;
    for (int i = 0; i < anzahl; ++i) {
      if (!fds[erster + static_cast<std::size_t>(i)].revents) continue;
      IceAcceptStatus status;
      if (IceConn ice = IceAcceptConnection(horcher[i], &status)) gVerbindungen.push_back(ice);
    }
  }
}
