#!/usr/bin/env python3
"""A real browser as the second judge of the page rule, beside Gumbo.

Chromium, headless and with JavaScript off, driven over its DevTools pipe,
loads each page from a small HTTP server on 127.0.0.1 that announces the
page's encoding, before and after each list of umlautix-umwandeln (and
--alle there and back); the documents it builds must be the same. The
pages: the trap table of cli_seite_test, a page whose head declares its
encoding late, and a sample of the German manuals from Debian's
documentation packages.

    seiten_browser.py UMLAUTIX_UMWANDELN CLI_SEITE_TEST

Exit status 0 when every document stayed the same, 1 otherwise; also 1
when Chromium cannot be started or does not answer: a judge that is not
there passes nothing.
"""

import difflib
import http.server
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

# The whole run, with generous room on a busy machine; the server and every
# wait end by then.
FRIST = 540.0
ANFANG = time.monotonic()

LISTEN = [["-o"], ["-m"], ["-r"], ["-o", "-a"], ["-m", "-a"], ["-r", "-a"]]
HANDBUECHER = ["/usr/share/doc/maint-guide-de/html", "/usr/share/debian-reference", "/usr/share/doc/debian/FAQ/de"]
HANDBUCHSEITEN = 12


def abbruch(text):
    print("FEHLER: " + text, file=sys.stderr)
    sys.exit(1)


def rest():
    return ANFANG + FRIST - time.monotonic()


# --- The server ------------------------------------------------------------

class Server:
    """Serves the bytes put under a path, with the Content-Type given."""

    def __init__(self):
        self.seiten = {}
        self.stopp = threading.Event()
        seiten = self.seiten

        class Anfrage(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                eintrag = seiten.get(self.path)
                if eintrag is None:
                    self.send_error(404)
                    return
                inhalt, typ = eintrag
                self.send_response(200)
                self.send_header("Content-Type", typ)
                self.send_header("Content-Length", str(len(inhalt)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(inhalt)

            def log_message(self, *argumente):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Anfrage)
        self.server.timeout = 0.5
        self.faden = threading.Thread(target=self.dienen, daemon=True)

    def dienen(self):
        # Ends when told to, at the run's deadline, or after more requests
        # than the run makes.
        for _ in range(100000):
            if self.stopp.is_set() or rest() <= 0:
                break
            self.server.handle_request()
        self.server.server_close()

    def starten(self):
        self.faden.start()

    def beenden(self):
        self.stopp.set()
        self.faden.join(timeout=5)

    def adresse(self, pfad, inhalt, zeichensatz):
        self.seiten[pfad] = (inhalt, "text/html" + ("; charset=" + zeichensatz if zeichensatz else ""))
        return "http://127.0.0.1:%d%s" % (self.server.server_address[1], pfad)


# --- The browser -------------------------------------------------------------

class Browser:
    """Chromium over --remote-debugging-pipe: it reads commands from its
    descriptor 3 and writes answers and events to 4, each a JSON text ended
    by a NUL byte."""

    def __init__(self, ordner):
        programm = next((p for p in ("/usr/lib/chromium/chromium", shutil.which("chromium"))
                         if p and os.access(p, os.X_OK)), None)
        if programm is None:
            abbruch("kein chromium: scripts/deps.sh installiert es")
        befehle_lesen, befehle_schreiben = os.pipe()
        antworten_lesen, antworten_schreiben = os.pipe()

        def im_kind():
            os.dup2(befehle_lesen, 100)
            os.dup2(antworten_schreiben, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)
            os.close(100)
            os.close(101)

        self.protokoll = open(ordner / "chromium.log", "wb")
        # No session bus: the browser stays out of a desktop session's.
        umgebung = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="disabled:", HOME=str(ordner))
        # The server starts after this: no thread runs while the child is made.
        self.prozess = subprocess.Popen(
            [programm, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--user-data-dir=" + str(ordner / "profil"), "--no-first-run", "--no-default-browser-check",
             "--disable-extensions", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--password-store=basic", "--blink-settings=scriptEnabled=false",
             # A container's /dev/shm is often too small for the renderer.
             "--disable-dev-shm-usage",
             "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.protokoll, stderr=self.protokoll,
            preexec_fn=im_kind, close_fds=False, env=umgebung)
        os.close(befehle_lesen)
        os.close(antworten_schreiben)
        self.schreiben = befehle_schreiben
        self.lesen = antworten_lesen
        self.puffer = b""
        self.nummer = 0
        self.ladeereignisse = 0
        self.ordner = ordner

    def protokollende(self):
        self.protokoll.flush()
        text = (self.ordner / "chromium.log").read_bytes().decode("utf-8", "replace")
        return "\n".join(text.splitlines()[-20:])

    def nachricht(self, bis):
        while b"\0" not in self.puffer:
            warten = min(bis, ANFANG + FRIST) - time.monotonic()
            if warten <= 0:
                abbruch("Chromium antwortet nicht in der Frist\n" + self.protokollende())
            bereit, _, _ = select.select([self.lesen], [], [], warten)
            if bereit:
                daten = os.read(self.lesen, 1 << 20)
                if not daten:
                    abbruch("Chromium hat sich beendet (Status %s)\n%s" % (self.prozess.poll(), self.protokollende()))
                self.puffer += daten
        roh, _, self.puffer = self.puffer.partition(b"\0")
        return json.loads(roh)

    def rufen(self, methode, parameter=None, sitzung=None, frist=120.0):
        self.nummer += 1
        nachricht = {"id": self.nummer, "method": methode, "params": parameter or {}}
        if sitzung:
            nachricht["sessionId"] = sitzung
        daten = json.dumps(nachricht).encode() + b"\0"
        try:
            while daten:
                daten = daten[os.write(self.schreiben, daten):]
        except BrokenPipeError:
            abbruch("Chromium nimmt keine Befehle an\n" + self.protokollende())
        bis = time.monotonic() + frist
        while True:
            antwort = self.nachricht(bis)
            if antwort.get("method") == "Page.loadEventFired" and antwort.get("sessionId") == sitzung:
                self.ladeereignisse += 1
            if antwort.get("id") == self.nummer:
                if "error" in antwort:
                    abbruch("%s: %s" % (methode, antwort["error"]))
                return antwort["result"]

    def seite_oeffnen(self):
        ziel = self.rufen("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.sitzung = self.rufen("Target.attachToTarget", {"targetId": ziel, "flatten": True})["sessionId"]
        self.rufen("Page.enable", sitzung=self.sitzung)
        # Scripts off for this page, besides the switch on the command line.
        self.rufen("Emulation.setScriptExecutionDisabled", {"value": True}, sitzung=self.sitzung)

    def dokument(self, adresse, frist=120.0):
        """The document the browser builds from the page at `adresse`, as text."""
        self.ladeereignisse = 0
        antwort = self.rufen("Page.navigate", {"url": adresse}, sitzung=self.sitzung)
        if antwort.get("errorText"):
            abbruch("%s: %s" % (adresse, antwort["errorText"]))
        bis = time.monotonic() + frist
        while self.ladeereignisse == 0:
            nachricht = self.nachricht(bis)
            if nachricht.get("method") == "Page.loadEventFired" and nachricht.get("sessionId") == self.sitzung:
                self.ladeereignisse += 1
        # A flat snapshot: a tree as deep as a page may make it is more
        # than the protocol's nested form can carry.
        schnappschuss = self.rufen("DOMSnapshot.captureSnapshot", {"computedStyles": []}, sitzung=self.sitzung)
        zeilen = []
        dokument_zeilen(schnappschuss, 0, 0, zeilen)
        return "\n".join(zeilen) + "\n"

    def beenden(self):
        try:
            self.rufen("Browser.close", frist=20)
        except SystemExit:
            pass
        try:
            self.prozess.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.prozess.kill()
            self.prozess.wait()
        self.protokoll.close()


def dokument_zeilen(schnappschuss, nummer, tiefe, zeilen):
    """Document `nummer` of a snapshot, one line a node: element names
    (their case tells HTML from SVG and MathML), attributes, text, comments,
    the DOCTYPE, and the encoding the browser read it in; not its address,
    which differs. A frame's document follows its element."""
    texte = schnappschuss["strings"]

    def text(index):
        return texte[index] if index >= 0 else ""

    dokument = schnappschuss["documents"][nummer]
    zeilen.append("  " * tiefe + "#document %s %s %s" % (
        text(dokument.get("encodingName", -1)), json.dumps(text(dokument.get("publicId", -1))),
        json.dumps(text(dokument.get("systemId", -1)))))
    knoten = dokument["nodes"]
    eltern = knoten["parentIndex"]
    kinder = [[] for _ in eltern]
    wurzeln = []
    for k, e in enumerate(eltern):
        (kinder[e] if e >= 0 else wurzeln).append(k)
    inhalt = knoten.get("contentDocumentIndex", {})
    rahmen = dict(zip(inhalt.get("index", []), inhalt.get("value", [])))
    attribute = knoten.get("attributes", [])
    werte = knoten.get("nodeValue", [])
    stapel = [(k, tiefe + 1) for k in reversed(wurzeln)]
    while stapel:
        k, t = stapel.pop()
        einzug = "  " * t
        typ = knoten["nodeType"][k]
        name = text(knoten["nodeName"][k])
        wert = text(werte[k]) if k < len(werte) else ""
        if typ == 1:
            zeilen.append(einzug + "<" + name + ">")
            paare = attribute[k] if k < len(attribute) else []
            for a, w in zip(paare[0::2], paare[1::2]):
                zeilen.append(einzug + "  @" + text(a) + "=" + json.dumps(text(w)))
        elif typ == 3:
            zeilen.append(einzug + json.dumps(wert))
        elif typ == 8:
            zeilen.append(einzug + "<!--" + json.dumps(wert) + "-->")
        else:
            zeilen.append(einzug + "#%d %s %s" % (typ, name, json.dumps(wert)))
        if k in rahmen:
            dokument_zeilen(schnappschuss, rahmen[k], t + 1, zeilen)
        stapel.extend((kind, t + 1) for kind in reversed(kinder[k]))


# --- The pages ---------------------------------------------------------------

def fallen(cli_seite_test, ordner):
    """The trap pages, written by cli_seite_test; it judges them through
    Gumbo on the way, and must pass."""
    ordner.mkdir()
    lauf = subprocess.run([cli_seite_test, "--gtest_filter=Seite.EachTrapIsConvertedAsABrowserReadsIt"],
                          env=dict(os.environ, UMLAUTIX_FALLEN_ORDNER=str(ordner)),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=max(rest(), 1))
    if lauf.returncode != 0:
        abbruch("cli_seite_test scheitert an den Fallen:\n" + lauf.stdout.decode("utf-8", "replace")[-3000:])
    seiten = []
    for zeile in (ordner / "fallen.tsv").read_text(encoding="utf-8").splitlines():
        datei, zeichensatz, name = zeile.split("\t", 2)
        seiten.append((name, ordner / datei, zeichensatz, zeichensatz))
    if len(seiten) < 40:
        abbruch("nur %d Fallen aus cli_seite_test" % len(seiten))
    return seiten


def ist_utf8(inhalt):
    try:
        inhalt.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def handbuchseiten():
    """An even sample of the German manuals; scripts/deps.sh installs them."""
    alle = sorted(p for ort in HANDBUECHER if os.path.isdir(ort)
                  for p in Path(ort).iterdir() if p.name.endswith(".de.html"))
    if not alle:
        abbruch("keine deutschen Handbuchseiten: scripts/deps.sh installiert maint-guide-de, "
                "debian-reference-de und debian-faq-de")
    auswahl = alle[:: max(1, len(alle) // HANDBUCHSEITEN)][:HANDBUCHSEITEN]
    seiten = []
    for p in auswahl:
        zeichensatz = "utf-8" if ist_utf8(p.read_bytes()) else "windows-1252"
        seiten.append((str(p), p, zeichensatz, zeichensatz))
    return seiten


def spaete_angabe(ordner):
    """Pure ASCII that declares UTF-8 in its head after 1024 bytes, served
    without a charset: the browser follows the declaration, so the filter
    must too (no -k given)."""
    p = ordner / "spaet.html"
    p.write_bytes(b"<!DOCTYPE html><html><head><title>" + b"T" * 1100 + b"</title>"
                  b"<meta charset=\"utf-8\"></head><body><p title=\"&Auml;\">&auml; &euro; &#8239; &hellip;</p>"
                  b"</body></html>")
    return [("a declaration late in the head, no charset from the server", p, None, None)]


def umwandeln(programm, liste, datei, kodierung, ziel):
    """The page converted by the filter, written to `ziel` (with the name of
    a page, so that it is read as one)."""
    befehl = [programm] + liste + (["-k", "utf-8" if kodierung == "utf-8" else "cp1252"] if kodierung else [])
    lauf = subprocess.run(befehl + [str(datei)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=max(rest(), 1))
    if lauf.returncode != 0:
        abbruch("%s %s: Status %d\n%s" % (" ".join(befehl), datei, lauf.returncode,
                                          lauf.stderr.decode("utf-8", "replace")))
    ziel.write_bytes(lauf.stdout)
    return ziel


def unterschied(vorher, nachher):
    zeilen = list(difflib.unified_diff(vorher.splitlines(), nachher.splitlines(), "vorher", "nachher", lineterm="", n=2))
    return "\n".join(z[:300] for z in zeilen[:60])


def main():
    if len(sys.argv) != 3:
        abbruch("Aufruf: seiten_browser.py UMLAUTIX_UMWANDELN CLI_SEITE_TEST")
    programm, cli_seite_test = sys.argv[1], sys.argv[2]
    ordner = Path(tempfile.mkdtemp(prefix="seiten-browser-"))
    browser = None
    server = None
    try:
        seiten = fallen(cli_seite_test, ordner / "fallen") + spaete_angabe(ordner) + handbuchseiten()
        browser = Browser(ordner)
        browser.rufen("Browser.getVersion", frist=60)
        server = Server()
        server.starten()
        browser.seite_oeffnen()

        # The judge itself first: scripts do not run, the announced
        # encoding is followed, and a change is seen.
        nummer = [0]

        def laden(inhalt, zeichensatz):
            nummer[0] += 1
            return browser.dokument(server.adresse("/%d.html" % nummer[0], inhalt, zeichensatz))

        skript = laden(b"<p id=x>vorher</p><script>document.getElementById('x').textContent='nachher'</script>",
                       "utf-8")
        if '"vorher"' not in skript or '"nachher"' in skript:
            abbruch("JavaScript ist nicht aus:\n" + skript)
        if '"\\u00e4\\u20ac"' not in laden(b"<p>\xe4\x80</p>", "windows-1252"):
            abbruch("Chromium folgt dem angek\u00fcndigten Zeichensatz nicht")
        if laden(b"<!-- a --><p>x</p>", "utf-8") == laden(b"<!-- b --><p>x</p>", "utf-8"):
            abbruch("Chromium sieht einen ge\u00e4nderten Kommentar nicht")

        fehler = []
        for name, datei, kodierung, zeichensatz in seiten:
            inhalt = datei.read_bytes()
            vorher = laden(inhalt, zeichensatz)
            varianten = []
            for liste in LISTEN:
                ziel = umwandeln(programm, liste, datei, kodierung, ordner / ("nach%d.html" % len(varianten)))
                varianten.append((" ".join(liste), ziel))
                # --alle and back: the page shows the same again.
                if "-a" in liste and "-r" not in liste:
                    zurueck = umwandeln(programm, ["-r", "-a"], ziel, kodierung,
                                        ordner / ("nach%d.html" % len(varianten)))
                    varianten.append((" ".join(liste) + ", dann -r -a", zurueck))
            for was, p in varianten:
                nachher = laden(p.read_bytes(), zeichensatz)
                if nachher != vorher:
                    fehler.append("%s, %s:\n%s" % (name, was, unterschied(vorher, nachher)))
        for f in fehler:
            print("FEHLER: " + f + "\n", file=sys.stderr)
        print("%d Seiten, %d Dokumente verglichen, %d verschieden, %.0f s" %
              (len(seiten), nummer[0], len(fehler), time.monotonic() - ANFANG))
        return 1 if fehler else 0
    finally:
        if browser is not None:
            browser.beenden()
        if server is not None:
            server.beenden()
        shutil.rmtree(ordner, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
