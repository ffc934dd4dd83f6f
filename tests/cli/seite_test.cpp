// HTML pages: a conversion changes how characters are written, never the
// tree a browser builds. Gumbo, an HTML5 parser of its own, says what the
// tree is before and after.
#include <gtest/gtest.h>
#include <gumbo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Alle.h"
#include "Erkennung.h"
#include "Listenumsetzer.h"
#include "Seite.h"
#include "../sanitizer.h"

namespace {

using namespace umlautix::cli;
namespace fs = std::filesystem;

constexpr Liste kListen[] = {Liste::OhneKlammer, Liste::MitKlammer, Liste::Rueck};

std::string Name(Liste liste, bool alle = false) {
  const char* name = liste == Liste::OhneKlammer ? "-o" : liste == Liste::MitKlammer ? "-m" : "-r";
  return alle ? std::string(name) + " --alle" : name;
}

// The page through Seite in the given pieces, each tail carried in front of
// the next piece as the filter does it. `wortlaut` learns whether bytes
// outside ASCII stood where nothing changes.
std::string Umwandeln(const std::string& seite, Umsetzer& umsetzer, const std::vector<std::size_t>& schnitte,
                      bool* wortlaut) {
  Seite scanner(umsetzer);
  std::string ergebnis, offen, aus;
  std::size_t von = 0;
  for (std::size_t k = 0; k <= schnitte.size(); ++k) {
    const std::size_t bis = k < schnitte.size() ? schnitte[k] : seite.size();
    offen.append(seite, von, bis - von);
    von = bis;
    const bool letzter = k == schnitte.size();
    const std::size_t rest = scanner.Umwandeln(offen, letzter, aus);
    EXPECT_LE(rest, kSeiteRueckhalt);
    ergebnis += aus;
    offen.erase(0, offen.size() - rest);
  }
  if (wortlaut != nullptr) *wortlaut = scanner.WortlautNichtAscii();
  return ergebnis;
}

std::string Umwandeln(const std::string& seite, Liste liste, Kodierung kodierung,
                      const std::vector<std::size_t>& schnitte = {}, bool alle = false,
                      bool* wortlaut = nullptr) {
  // With `alle`, as --alle converts.
  const auto umsetzer = alle ? AlleUmsetzer(liste, kodierung) : ListenUmsetzer(liste, kodierung);
  return Umwandeln(seite, *umsetzer, schnitte, wortlaut);
}

bool NurAscii(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string Utf8(const std::string& bytes, Kodierung kodierung) {
  if (kodierung == Kodierung::Utf8) return bytes;
  // Windows-1252's 0x80..0x9F as code points; the rest is Latin-1.
  static const char16_t kMitte[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                      0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string aus;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const char32_t z = b >= 0x80 && b < 0xA0 ? kMitte[b - 0x80] : b;
    if (z < 0x80) {
      aus += static_cast<char>(z);
    } else if (z < 0x800) {
      aus += static_cast<char>(0xC0 | (z >> 6));
      aus += static_cast<char>(0x80 | (z & 0x3F));
    } else {
      aus += static_cast<char>(0xE0 | (z >> 12));
      aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
      aus += static_cast<char>(0x80 | (z & 0x3F));
    }
  }
  return aus;
}

std::string Kleinschreibung(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void Schreiben(const GumboNode* knoten, int tiefe, std::string& aus) {
  const std::string einzug(2 * static_cast<std::size_t>(tiefe), ' ');
  auto kinder = [&](const GumboVector& v) {
    for (unsigned k = 0; k < v.length; ++k) Schreiben(static_cast<const GumboNode*>(v.data[k]), tiefe + 1, aus);
  };
  switch (knoten->type) {
    case GUMBO_NODE_DOCUMENT: {
      const GumboDocument& d = knoten->v.document;
      if (d.has_doctype)
        aus += "<!DOCTYPE " + std::string(d.name) + " \"" + d.public_identifier + "\" \"" +
               d.system_identifier + "\">\n";
      kinder(d.children);
      break;
    }
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& e = knoten->v.element;
      std::string name = gumbo_normalized_tagname(e.tag);
      if (e.tag == GUMBO_TAG_UNKNOWN) {
        GumboStringPiece stueck = e.original_tag;
        gumbo_tag_from_original_text(&stueck);
        name = Kleinschreibung(std::string(stueck.data, stueck.length));
      }
      const char* raum = e.tag_namespace == GUMBO_NAMESPACE_SVG      ? "svg "
                         : e.tag_namespace == GUMBO_NAMESPACE_MATHML ? "math "
                                                                     : "";
      aus += einzug + "<" + raum + name + ">\n";
      for (unsigned k = 0; k < e.attributes.length; ++k) {
        const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[k]);
        aus += einzug + "  " + a->name + "=\"" + a->value + "\"\n";
      }
      kinder(e.children);
      break;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
      aus += einzug + "\"" + knoten->v.text.text + "\"\n";
      break;
    case GUMBO_NODE_CDATA:
      aus += einzug + "<![CDATA[" + knoten->v.text.text + "]]>\n";
      break;
    case GUMBO_NODE_COMMENT:
      aus += einzug + "<!--" + knoten->v.text.text + "-->\n";
      break;
  }
}

// The tree of a page as text: elements with their namespace, attributes
// with their values, text, comments, CDATA, the raw text of script and
// style.
std::string Baum(const std::string& seite, Kodierung kodierung) {
  const std::string utf8 = Utf8(seite, kodierung);
  GumboOutput* ausgabe = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
  std::string text;
  Schreiben(ausgabe->document, 0, text);
  gumbo_destroy_output(&kGumboDefaultOptions, ausgabe);
  return text;
}

// The page for Gumbo with every byte from 0x80 on as a character of its
// own that no reference of these pages decodes to (U+E080..U+E0FF): after
// a conversion, such a character in the tree is a byte that stood there
// raw.
std::string Markiert(const std::string& cp1252) {
  std::string aus;
  for (const char c : cp1252) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      aus += c;
      continue;
    }
    aus += '\xEE';
    aus += static_cast<char>(0x80 | (b >> 6));
    aus += static_cast<char>(0x80 | (b & 0x3F));
  }
  return aus;
}

// The raw bytes that Markiert() marked in `text`.
std::string RoheBytes(std::string_view text) {
  std::string roh;
  for (std::size_t k = 0; k + 2 < text.size(); ++k)
    if (text[k] == '\xEE' && (text[k + 1] == '\x82' || text[k + 1] == '\x83')) {
      roh += static_cast<char>(((text[k + 1] & 0x3) << 6) | (text[k + 2] & 0x3F));
      k += 2;
    }
  return roh;
}

// The raw bytes in the text of a text node. Gumbo puts the characters of
// a CDATA section into the text beside it, whose source it then covers:
// what stands there between "<![CDATA[" and "]]>" is no text.
std::string RoheBytesOhneCdata(const GumboText& text) {
  std::string roh = RoheBytes(text.text);
  const std::string_view quelle(text.original_text.data, text.original_text.length);
  for (std::size_t von = quelle.find("<![CDATA["); von != std::string_view::npos;
       von = quelle.find("<![CDATA[", von)) {
    const std::size_t ende = std::min(quelle.find("]]>", von), quelle.size());
    for (const char c : RoheBytes(quelle.substr(von, ende - von))) {
      const std::size_t bei = roh.find(c);
      if (bei != std::string::npos) roh.erase(bei, 1);
    }
    von = ende;
  }
  return roh;
}

// Whether Gumbo leaves the text of this element as it stands: raw text,
// which a browser does not decode either. Gumbo reads noscript as a
// browser without scripts does; browsers read it as raw text, and so does
// the scanner.
bool RohOderNoscript(const GumboNode* knoten) {
  if (knoten->type != GUMBO_NODE_ELEMENT || knoten->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
    return false;
  switch (knoten->v.element.tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_NOSCRIPT:
      return true;
    default:
      return false;
  }
}

// The raw bytes left in what a browser reads as text: text nodes outside
// raw text and noscript, and every attribute value.
void RohImText(const GumboNode* knoten, bool roh, std::string& gefunden) {
  if (knoten->type == GUMBO_NODE_TEXT || knoten->type == GUMBO_NODE_WHITESPACE) {
    if (!roh) gefunden += RoheBytesOhneCdata(knoten->v.text);
    return;
  }
  const GumboVector* kinder = nullptr;
  if (knoten->type == GUMBO_NODE_DOCUMENT) {
    kinder = &knoten->v.document.children;
  } else if (knoten->type == GUMBO_NODE_ELEMENT || knoten->type == GUMBO_NODE_TEMPLATE) {
    const GumboVector& attribute = knoten->v.element.attributes;
    for (unsigned k = 0; k < attribute.length; ++k)
      gefunden += RoheBytes(static_cast<const GumboAttribute*>(attribute.data[k])->value);
    kinder = &knoten->v.element.children;
    roh = roh || RohOderNoscript(knoten);
  }
  if (kinder == nullptr) return;
  for (unsigned k = 0; k < kinder->length; ++k) RohImText(static_cast<const GumboNode*>(kinder->data[k]), roh, gefunden);
}

// The other half of keeping the tree: a scanner that takes text for a
// comment, CDATA or raw text leaves it unconverted, and the tree the same.
// After -o and -m a page in Windows-1252 holds none of their letters raw
// where a browser reads text or a value, and after --alle no byte from
// 0x80 on. Says whether all went well.
bool VollstaendigPruefen(const std::string& seite, const std::string& name) {
  bool gut = true;
  for (const bool alle : {false, true})
    for (const Liste liste : {Liste::OhneKlammer, Liste::MitKlammer}) {
      const std::string ganz = Umwandeln(seite, liste, Kodierung::Cp1252, {}, alle);
      const std::string markiert = Markiert(ganz);
      GumboOutput* ausgabe = gumbo_parse_with_options(&kGumboDefaultOptions, markiert.data(), markiert.size());
      std::string roh;
      RohImText(ausgabe->document, false, roh);
      gumbo_destroy_output(&kGumboDefaultOptions, ausgabe);
      if (!alle) roh.erase(std::remove_if(roh.begin(), roh.end(), [](char c) {
                             return std::string("\xE4\xC4\xF6\xD6\xFC\xDC\xDF").find(c) == std::string::npos;
                           }), roh.end());
      if (roh.empty()) continue;
      ADD_FAILURE() << name << " " << Name(liste, alle) << " leaves \"" << roh << "\" raw in text or a value\n"
                    << seite << "\n" << ganz;
      gut = false;
    }
  return gut;
}

// A page that the lists must leave as a browser sees it, converted whole
// and cut at every place into two blocks. Says whether all went well.
bool TreuPruefen(const std::string& seite, Kodierung kodierung, const std::string& name) {
  const std::string vorher = Baum(seite, kodierung);
  bool gut = true;
  auto gleich = [&](const std::string& ganz, const std::string& was) {
    const std::string nachher = Baum(ganz, kodierung);
    if (nachher == vorher) return;
    ADD_FAILURE() << name << " " << was << "\n" << seite << "\n" << ganz << "\nbefore:\n" << vorher
                  << "after:\n" << nachher;
    gut = false;
  };
  if (kodierung == Kodierung::Cp1252) gut = VollstaendigPruefen(seite, name) && gut;
  for (const bool alle : {false, true}) {
    for (const Liste liste : kListen) {
      bool wortlaut = false;
      const std::string ganz = Umwandeln(seite, liste, kodierung, {}, alle, &wortlaut);
      gleich(ganz, Name(liste, alle));
      // --alle leaves nothing outside ASCII but where nothing may change.
      if (alle && liste != Liste::Rueck && kodierung == Kodierung::Cp1252 && !wortlaut && !NurAscii(ganz)) {
        ADD_FAILURE() << name << " " << Name(liste, alle) << " is not pure ASCII\n" << ganz;
        gut = false;
      }
      // And -r --alle brings back a page that shows the same.
      if (alle && liste != Liste::Rueck)
        gleich(Umwandeln(ganz, Liste::Rueck, kodierung, {}, true), Name(liste, alle) + " and back");
      for (std::size_t schnitt = 1; schnitt < seite.size(); ++schnitt) {
        if (Umwandeln(seite, liste, kodierung, {schnitt}, alle) != ganz) {
          ADD_FAILURE() << name << " " << Name(liste, alle) << " cut at " << schnitt << "\n" << seite;
          gut = false;
          break;
        }
      }
    }
  }
  return gut;
}

struct Falle {
  const char* name;
  Liste liste;
  std::string seite;
  std::string erwartet;
  Kodierung kodierung = Kodierung::Cp1252;
  // Gumbo predates the rule of the standard that the row shows.
  bool gumboAlt = false;
  bool alle = false;  // --alle
};

const Falle kFallen[] = {
    {"script is raw text", Liste::OhneKlammer,
     "<script>if (a && b) alert(\"Gr\xFC\xDF" "e\")</script>",
     "<script>if (a && b) alert(\"Gr\xFC\xDF" "e\")</script>"},
    {"style is raw text, text after it is not", Liste::OhneKlammer,
     "<style>p:after{content:\"\xE4\"}</style><p>\xE4</p>",
     "<style>p:after{content:\"\xE4\"}</style><p>&auml;</p>"},
    {"comments: server-side include, conditional comment", Liste::MitKlammer,
     "<!--#include virtual=\"/kopf.shtml?a=1&b=2\" --><!--[if IE]><p>\xE4</p><![endif]-->x\xE4",
     "<!--#include virtual=\"/kopf.shtml?a=1&b=2\" --><!--[if IE]><p>\xE4</p><![endif]-->x&auml;"},
    {"comment ends as browsers end them", Liste::OhneKlammer,
     "<!-- a --!> \xE4 <!--> \xE4 <!---> \xE4 <!-- -- > \xE4 <!-- <!-- -->\xE4",
     "<!-- a --!> &auml; <!--> &auml; <!---> &auml; <!-- -- > \xE4 <!-- <!-- -->&auml;"},
    {"unclosed comment", Liste::OhneKlammer, "<p>\xE4</p><!-- \xE4 ", "<p>&auml;</p><!-- \xE4 "},
    {"references a browser decodes stay", Liste::OhneKlammer,
     "&lt;osamu&gt; &nbsp; &auml &#228; &#xE4; &#; & &x; &#x;",
     "&lt;osamu&gt; &nbsp; &auml &#228; &#xE4; &amp;#; &amp; &amp;x; &amp;#x;"},
    {"& in an unquoted attribute value", Liste::OhneKlammer,
     "<a href=x?a=1&b=2&amp;c=3&copy=4&copy>", "<a href=x?a=1&amp;b=2&amp;c=3&amp;copy=4&copy>"},
    {"&auml without ; in text and in a value", Liste::OhneKlammer,
     "<p title=\"&auml x &aumlx &auml=\">&auml x &aumlx</p>",
     "<p title=\"&auml x &amp;aumlx &amp;auml=\">&auml x &aumlx</p>"},
    {"script holding <!-- and <script>", Liste::MitKlammer,
     "<script><!--\nvar s = \"<script>\xE4</script>\";\n--></script><p>\xE4 & \"x\"</p>",
     "<script><!--\nvar s = \"<script>\xE4</script>\";\n--></script><p>&auml; &amp; &quot;x&quot;</p>"},
    {"</script> inside <!--<script> does not end the script", Liste::OhneKlammer,
     "<script><!--<script>a</script>\xE4</script>\xE4<script><!--<script>a</script>-->\xE4</script>\xE4",
     "<script><!--<script>a</script>\xE4</script>&auml;<script><!--<script>a</script>-->\xE4</script>&auml;"},
    {"textarea holding </div>", Liste::MitKlammer, "<textarea></div>\xE4 & <b></textarea>\xE4",
     "<textarea>&lt;/div&gt;&auml; &amp; &lt;b&gt;</textarea>&auml;"},
    {"title ends at its end tag in any case", Liste::OhneKlammer, "<title>a</titlex>\xE4</TITLE >\xE4",
     "<title>a</titlex>&auml;</TITLE >&auml;"},
    {"plaintext", Liste::OhneKlammer, "\xE4<plaintext>\xE4 & </plaintext> <b>", "&auml;<plaintext>\xE4 & </plaintext> <b>"},
    {"other raw text elements", Liste::OhneKlammer,
     "<xmp>\xE4</xmp><iframe>\xE4</iframe><noembed>\xE4</noembed><noframes>\xE4</noframes>\xE4",
     "<xmp>\xE4</xmp><iframe>\xE4</iframe><noembed>\xE4</noembed><noframes>\xE4</noframes>&auml;"},
    {"bogus comments", Liste::OhneKlammer, "<?php echo \"\xE4\"; ?>\xE4</ \xE4>\xE4<!\xE4>\xE4",
     "<?php echo \"\xE4\"; ?>&auml;</ \xE4>&auml;<!\xE4>&auml;"},
    {"stray <", Liste::MitKlammer, "a < b <3 <\xE4 </>x <", "a &lt; b &lt;3 &lt;&auml; </>x &lt;"},
    {"</script > and <SCRIPT>", Liste::OhneKlammer, "<SCRIPT>a<b && \"</scriptx>\"</script >\xE4",
     "<SCRIPT>a<b && \"</scriptx>\"</script >&auml;"},
    {"end tag with attributes in a script", Liste::OhneKlammer, "<script>x</script a=\"\xE4>\">\xE4",
     "<script>x</script a=\"\xE4>\">&auml;"},
    {"DOCTYPE ends at the first >", Liste::MitKlammer, "<!doctype html SYSTEM \"a>b\">\xE4",
     "<!doctype html SYSTEM \"a>b&quot;&gt;&auml;"},
    {"CDATA only in SVG, where style is text", Liste::OhneKlammer,
     "<svg><![CDATA[\xE4 & <]]><style>\xE4</style></svg><![CDATA[\xE4]]>",
     "<svg><![CDATA[\xE4 & <]]><style>&auml;</style></svg><![CDATA[\xE4]]>"},
    {"HTML inside SVG's foreignObject", Liste::OhneKlammer,
     "<svg><foreignObject><style>\xE4</style></foreignObject><title>\xE4</title></svg>",
     "<svg><foreignObject><style>\xE4</style></foreignObject><title>&auml;</title></svg>"},
    {"the end of raw text closes nothing else", Liste::OhneKlammer,
     "<svg><style><foreignObject><style>a</style><style>\xE4</style>",
     "<svg><style><foreignObject><style>a</style><style>\xE4</style>"},
    {"a paragraph ends SVG", Liste::OhneKlammer, "<svg><p><style>\xE4</style>",
     "<svg><p><style>\xE4</style>"},
    {"an end tag of an HTML element around it ends SVG", Liste::OhneKlammer,
     "<span><svg><g><style>\xE4</style></span><style>\xE4</style>",
     "<span><svg><g><style>&auml;</style></span><style>\xE4</style>"},
    {"a table cell outside a table is dropped, and stops nothing", Liste::OhneKlammer,
     "<b><td><svg></b><style>\xE4</style>", "<b><td><svg></b><style>\xE4</style>"},
    {"so does the end tag p", Liste::OhneKlammer, "<svg></p><style>\xE4</style>",
     "<svg></p><style>\xE4</style>", Kodierung::Cp1252, true},
    {"quotation marks in values stay", Liste::MitKlammer,
     "<p title='\"\xE4\"' alt=\"a'b\" x=a\"b>\"", "<p title='\"&auml;\"' alt=\"a'b\" x=a\"b>&quot;"},
    {"backwards: &quot; only where a raw one means the same", Liste::Rueck,
     "<p a=\"&quot;&auml;\" b='&quot;' c=&quot;x d=x&quot;>&quot;&amp;&lt;&gt;&szlig;</p>",
     "<p a=\"&quot;\xE4\" b='\"' c=&quot;x d=x\">\"&amp;&lt;&gt;\xDF</p>"},
    {"backwards leaves scripts and comments", Liste::Rueck,
     "<script>s=\"&auml;\"</script><!--&auml;--><title>&Uuml;</title>&auml;",
     "<script>s=\"&auml;\"</script><!--&auml;--><title>\xDC</title>\xE4"},
    {"UTF-8 with a BOM", Liste::OhneKlammer, "\xEF\xBB\xBF<p title=\"\xC3\xA4\">\xC3\xA4\xC3\xA9 &</p>",
     "\xEF\xBB\xBF<p title=\"&auml;\">&auml;\xC3\xA9 &amp;</p>", Kodierung::Utf8},
    {"UTF-8 backwards", Liste::Rueck, "<p title=\"&Ouml;\">&szlig;</p>",
     "<p title=\"\xC3\x96\">\xC3\x9F</p>", Kodierung::Utf8},
    {"--alle: text and values, not scripts and comments", Liste::MitKlammer,
     "<p title=\"\x84x\x93 <\" alt=\x80>\x80 & &amp; < x<script>s=\"\xE9\"</script><!--\xE9--></p>",
     "<p title=\"&bdquo;x&ldquo; <\" alt=&euro;>&euro; &amp; &amp; &lt; x<script>s=\"\xE9\"</script><!--\xE9--></p>",
     Kodierung::Cp1252, false, true},
    {"--alle in UTF-8", Liste::OhneKlammer, "<p title='\xE2\x80\xAF'>\xC3\xA9\xE2\x82\xAC</p>",
     "<p title='&#8239;'>&eacute;&euro;</p>", Kodierung::Utf8, false, true},
    {"-r --alle: only what leaves the tree as it is", Liste::Rueck,
     "<p a=\"&quot;&#39;\" b='&quot;&#39;' c=&#32;&eacute;>&amp;&#60;&#13;&#10;&eacute;&#8239;<&#98;</p>",
     "<p a=\"&quot;'\" b='\"&#39;' c=&#32;\xE9>&amp;&#60;&#13;&#10;\xE9&#8239;<&#98;</p>",
     Kodierung::Cp1252, false, true},
    {"-r --alle in a title, never its end tag", Liste::Rueck, "<title><&#47;title>&lt;&#47;title>&#228;</title>",
     "<title><&#47;title>&lt;/title>\xE4</title>", Kodierung::Cp1252, false, true},
};

std::string Tief(const char* vorn, const char* element, int tiefe, const char* hinten) {
  std::string s = vorn;
  for (int k = 0; k < tiefe; ++k) s += element;
  return s + hinten;
}

// Where a tree builder ignores a start tag, and where it decides by an
// attribute's decoded value or by elements far down its stack.
const Falle kBaumFallen[] = {
    {"in a frameset, start tags but noframes are ignored", Liste::OhneKlammer,
     "<frameset><title><!-- </title> \xE4 --><script><!-- </script> \xE4 --><noframes>\xE4<!--</noframes>\xE4-->",
     "<frameset><title><!-- </title> \xE4 --><script><!-- </script> \xE4 --><noframes>\xE4<!--</noframes>&auml;-->"},
    {"and after it", Liste::OhneKlammer,
     "<frameset></frameset><style><!-- </style> \xE4 --></html><xmp><!-- </xmp> \xE4 -->",
     "<frameset></frameset><style><!-- </style> \xE4 --></html><xmp><!-- </xmp> \xE4 -->"},
    {"in a frameset backwards", Liste::Rueck,
     "<frameset><textarea><!-- </textarea> &auml; --><iframe><!-- </iframe> &auml; -->",
     "<frameset><textarea><!-- </textarea> &auml; --><iframe><!-- </iframe> &auml; -->"},
    {"in a frameset with -m", Liste::MitKlammer,
     "<frameset><title><!-- </title> --><p>\xE4</p><plaintext><!-- a -->",
     "<frameset><title><!-- </title> --><p>&auml;</p><plaintext><!-- a -->"},
    {"a frameset after white space, references to it and a div", Liste::OhneKlammer,
     " &#32;&#x9;&Tab;&NewLine;&#0010\n<div><frameset><title><!-- </title> \xE4 -->",
     " &#32;&#x9;&Tab;&NewLine;&#0010\n<div><frameset><title><!-- </title> \xE4 -->"},
    {"a frameset after a hidden input", Liste::OhneKlammer,
     "<input type=\"HIDDEN\" type=text><frameset><title><!-- </title> \xE4 -->",
     "<input type=\"HIDDEN\" type=text><frameset><title><!-- </title> \xE4 -->"},
    {"no frameset after text, a reference to a letter or an input", Liste::OhneKlammer,
     "x<frameset><title>\xE4</title>&#33;<frameset><title>\xE4</title>",
     "x<frameset><title>&auml;</title>&#33;<frameset><title>&auml;</title>"},
    {"no frameset after an input that is not hidden", Liste::OhneKlammer,
     "<input type=text type=hidden><frameset><title>\xE4</title>",
     "<input type=text type=hidden><frameset><title>&auml;</title>"},
    {"no frameset after <body>", Liste::OhneKlammer,
     "<body><frameset><title>\xE4</title></body><frameset><title>\xE4</title>",
     "<body><frameset><title>&auml;</title></body><frameset><title>&auml;</title>"},
    {"nor after </br>, which is <br>", Liste::OhneKlammer, "</br><frameset><title>\xE4</title>",
     "</br><frameset><title>&auml;</title>", Kodierung::Cp1252, true},
    {"an ignored frameset is no element: its end tag closes nothing", Liste::OhneKlammer,
     "<p>x</p><frameset><svg></frameset><title><!--</title>\xE4-->",
     "<p>x</p><frameset><svg></frameset><title><!--</title>\xE4-->"},
    {"annotation-xml: the value of encoding decoded", Liste::OhneKlammer,
     "<math><annotation-xml encoding=\"text&#47;html\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=TEXT&sol;HTML><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding='application&#x2f;xhtml+xml'><style>\xE4</style></annotation-xml></math>",
     "<math><annotation-xml encoding=\"text&#47;html\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=TEXT&sol;HTML><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding='application&#x2f;xhtml+xml'><style>\xE4</style></annotation-xml></math>"},
    {"annotation-xml: the first encoding counts", Liste::OhneKlammer,
     "<math><annotation-xml encoding=\"text/html\" encoding=\"x\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=\"x\" encoding=\"text/html\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=\"text/html&amp\"><style>\xE4</style></annotation-xml></math>",
     "<math><annotation-xml encoding=\"text/html\" encoding=\"x\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=\"x\" encoding=\"text/html\"><style>&auml;</style></annotation-xml>"
     "<annotation-xml encoding=\"text/html&amp\"><style>&auml;</style></annotation-xml></math>"},
    {"1,100 elements deep in SVG", Liste::OhneKlammer,
     Tief("<svg>", "<g>", 1100, "</svg><style>\xE4</style>"),
     Tief("<svg>", "<g>", 1100, "</svg><style>\xE4</style>")},
    {"1,100 elements deep in SVG, closed by an HTML end tag below", Liste::OhneKlammer,
     Tief("<span><svg>", "<g>", 1100, "</span><style>\xE4</style>"),
     Tief("<span><svg>", "<g>", 1100, "</span><style>\xE4</style>")},
    {"but not past a MathML text integration point", Liste::OhneKlammer,
     Tief("<span><math><mi><svg>", "<g>", 1100, "</span><style>\xE4</style>"),
     Tief("<span><math><mi><svg>", "<g>", 1100, "</span><style>&auml;</style>")},
};

// With UMLAUTIX_FALLEN_ORDNER the trap pages are written there as well,
// for the browser, the second judge (tests/e2e/seiten_browser.py): each in
// a file of its own and a line of fallen.tsv with its encoding and name.
TEST(Seite, EachTrapIsConvertedAsABrowserReadsIt) {
  std::vector<const Falle*> fallen;
  for (const Falle& falle : kFallen) fallen.push_back(&falle);
  for (const Falle& falle : kBaumFallen) fallen.push_back(&falle);
  const char* ordner = std::getenv("UMLAUTIX_FALLEN_ORDNER");
  std::ofstream liste;
  if (ordner != nullptr) liste.open(fs::path(ordner) / "fallen.tsv", std::ios::binary);
  for (std::size_t k = 0; k < fallen.size(); ++k) {
    const Falle& falle = *fallen[k];
    if (liste.is_open()) {
      const std::string datei = "falle" + std::to_string(k) + ".html";
      std::ofstream(fs::path(ordner) / datei, std::ios::binary) << falle.seite;
      liste << datei << '\t' << (falle.kodierung == Kodierung::Utf8 ? "utf-8" : "windows-1252") << '\t'
            << falle.name << '\n';
      ASSERT_TRUE(liste.good()) << ordner;
    }
    EXPECT_EQ(Umwandeln(falle.seite, falle.liste, falle.kodierung, {}, falle.alle), falle.erwartet) << falle.name;
    if (!falle.gumboAlt) TreuPruefen(falle.seite, falle.kodierung, falle.name);
  }
}

// Where a state of the tokenizer ends, and so where text begins again:
// taken wrongly, the text after it stays raw (the check of what is left
// raw sees that) or the raw text of a script or style after it is
// converted (the tree shows that).
const Falle kZustaende[] = {
    {"form feed between the name and an attribute", Liste::MitKlammer, "<p\fclass=\"a>b\">x</p>",
     "<p\fclass=\"a>b\">x</p>"},
    {"CR after an unquoted value", Liste::MitKlammer, "<p title=x\rclass=\"a>b\">x</p>",
     "<p title=x\rclass=\"a>b\">x</p>"},
    {"form feed and CR after the name of svg and math", Liste::OhneKlammer,
     "<svg\f><style>\xE4</style></svg><math\r\n><style>\xE4</style></math><style>\xE4</style>",
     "<svg\f><style>&auml;</style></svg><math\r\n><style>&auml;</style></math><style>\xE4</style>"},
    {"]]]> ends CDATA", Liste::OhneKlammer,
     "<svg><![CDATA[a]]]><style>\xE4</style></svg><script>s=\"]]>\xE4\"</script>",
     "<svg><![CDATA[a]]]><style>&auml;</style></svg><script>s=\"]]>\xE4\"</script>"},
    {"<![CDATA[ in HTML is a bogus comment", Liste::OhneKlammer,
     "<![CDATA[x>\xE4<script>s=\"]]>\xE4\"</script>", "<![CDATA[x>&auml;<script>s=\"]]>\xE4\"</script>"},
    {"---> and ---!> end a comment", Liste::OhneKlammer,
     "<!-- Kopf --->\xE4<!-- a ---!>\xE4<script>// -->\xE4</script>",
     "<!-- Kopf --->&auml;<!-- a ---!>&auml;<script>// -->\xE4</script>"},
    {"font leaves SVG with color, face or size only", Liste::OhneKlammer,
     "<svg><font data-x=1><style>\xE4</style><font color=red><style>\xE4</style>"
     "<svg><font FACE=x><xmp>\xE4</xmp><math><font size=2><style>\xE4</style>",
     "<svg><font data-x=1><style>&auml;</style><font color=red><style>\xE4</style>"
     "<svg><font FACE=x><xmp>\xE4</xmp><math><font size=2><style>\xE4</style>"},
    {"MathML's text integration points, not for mglyph and malignmark", Liste::OhneKlammer,
     "<math><mi><style>\xE4</style></mi><mo><style>\xE4</style></mo><mn><style>\xE4</style></mn>"
     "<ms><style>\xE4</style></ms><mtext><xmp>\xE4</xmp></mtext>"
     "<mi><mglyph><style>\xE4</style></mglyph><malignmark><style>\xE4</style>",
     "<math><mi><style>\xE4</style></mi><mo><style>\xE4</style></mo><mn><style>\xE4</style></mn>"
     "<ms><style>\xE4</style></ms><mtext><xmp>\xE4</xmp></mtext>"
     "<mi><mglyph><style>&auml;</style></mglyph><malignmark><style>&auml;</style>"},
    {"annotation-xml is HTML with encoding text/html or application/xhtml+xml", Liste::OhneKlammer,
     "<math><annotation-xml><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=\"application/xhtml+xml\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=Text/Html><xmp>\xE4</xmp>",
     "<math><annotation-xml><style>&auml;</style></annotation-xml>"
     "<annotation-xml encoding=\"application/xhtml+xml\"><style>\xE4</style></annotation-xml>"
     "<annotation-xml encoding=Text/Html><xmp>\xE4</xmp>"},
    {"svg inside annotation-xml is SVG", Liste::OhneKlammer,
     "<math><annotation-xml><svg><style>\xE4</style><foreignObject><style>\xE4</style>",
     "<math><annotation-xml><svg><style>&auml;</style><foreignObject><style>\xE4</style>"},
    {"SVG's integration points", Liste::OhneKlammer, "<svg><desc><style>\xE4</style></desc><title><xmp>\xE4</xmp>",
     "<svg><desc><style>\xE4</style></desc><title><xmp>\xE4</xmp>"},
    {"noscript is text in SVG", Liste::OhneKlammer, "<svg><noscript>\xE4</noscript><iframe>\xE4</iframe>",
     "<svg><noscript>&auml;</noscript><iframe>&auml;</iframe>"},
    {"<scriptx does not begin a double escape", Liste::OhneKlammer,
     "<script><!--<scriptx></script>\xE4<script><!--<script\f></script>\xE4</script>\xE4",
     "<script><!--<scriptx></script>&auml;<script><!--<script\f></script>\xE4</script>&auml;"},
    // Gumbo reads noscript as a browser without scripts does.
    {"noscript is raw text", Liste::OhneKlammer, "<noscript>\xE4 &amp;</noscript>\xE4",
     "<noscript>\xE4 &amp;</noscript>&auml;", Kodierung::Cp1252, true},
    {"the end tag br leaves SVG as well", Liste::OhneKlammer, "<svg></br><style>\xE4</style>",
     "<svg></br><style>\xE4</style>", Kodierung::Cp1252, true},
    {"and MathML", Liste::OhneKlammer, "<math><mrow></br><xmp>\xE4</xmp></math><math></p><style>\xE4</style>",
     "<math><mrow></br><xmp>\xE4</xmp></math><math></p><style>\xE4</style>", Kodierung::Cp1252, true},
};

TEST(Seite, EachStateOfTheTokenizerEndsWhereABrowsersDoes) {
  for (const Falle& falle : kZustaende) {
    EXPECT_EQ(Umwandeln(falle.seite, falle.liste, falle.kodierung, {}, falle.alle), falle.erwartet) << falle.name;
    if (!falle.gumboAlt) TreuPruefen(falle.seite, falle.kodierung, falle.name);
  }
}

// The start tags that leave SVG and MathML for HTML, where style and xmp
// are raw text again.
TEST(Seite, EachElementThatLeavesForeignContentLeavesIt) {
  static const char* const kAusbrueche[] = {
      "b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed",
      "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta",
      "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table",
      "tt", "u", "ul", "var"};
  for (const char* name : kAusbrueche)
    for (const char* fremd : {"<svg><g>", "<math><mrow>"}) {
      const std::string tag = std::string("<") + name + ">";
      const std::string seite = fremd + tag + "<style>\xE4</style><xmp>\xE4</xmp>";
      EXPECT_EQ(Umwandeln(seite, Liste::OhneKlammer, Kodierung::Cp1252), seite) << seite;
      TreuPruefen(seite, Kodierung::Cp1252, seite);
    }
}

// --alle: which "&" keeps a reference, forward and back, where Gumbo
// cannot judge (it predates the rules) or a browser would only show it
// on a rare page.
const Falle kAlleReferenzen[] = {
    {"&#X with a capital X stays a reference", Liste::OhneKlammer,
     "<p title=\"&#XE4;\">&#XE4; &#X; &#XG;</p>", "<p title=\"&#XE4;\">&#XE4; &amp;#X; &amp;#XG;</p>",
     Kodierung::Cp1252, false, true},
    {"&amp followed by a letter in a value is no reference", Liste::OhneKlammer,
     "<p title=\"&ampx\" alt='&ampx' data-x=&ampx>&ampx &amp=</p>",
     "<p title=\"&amp;ampx\" alt='&amp;ampx' data-x=&amp;ampx>&ampx &amp=</p>", Kodierung::Cp1252, false, true},
    {"and stays one backwards", Liste::Rueck, "<p title=\"&aumlx &ampx\">&aumlx &ampx</p>",
     "<p title=\"&aumlx &ampx\">\xE4x &ampx</p>", Kodierung::Cp1252, false, true},
    {"# keeps a reference open", Liste::Rueck, "<p title=\"&#&#52;5;\">&#&#52;5; &#x&#52;5;</p>",
     "<p title=\"&#&#52;5;\">&#&#52;5; &#x&#52;5;</p>", Kodierung::Cp1252, false, true},
    {"what stood before a value does not reach into it", Liste::Rueck,
     "&ab<p title=\"&#99;d\">&ab<b>&#99;d</b><i title=&ab alt='&#99;d'>",
     "&ab<p title=\"cd\">&ab<b>cd</b><i title=&ab alt='cd'>", Kodierung::Cp1252, false, true},
    {"numbers past U+10FFFF stay references forward", Liste::OhneKlammer,
     "<p title=\"&#x110000;\">&#1114112; &#x1000000E4; &#4294967524; &#99999999999999999999;\xE4</p>",
     "<p title=\"&#x110000;\">&#1114112; &#x1000000E4; &#4294967524; &#99999999999999999999;&auml;</p>",
     Kodierung::Cp1252, true, true},
    {"and are U+FFFD backwards, never a character of their last digits", Liste::Rueck,
     "<p title=\"&#x110000;\">&#1114112; &#x1000000E4; &#4294967524; &#x10FFFD;</p>",
     "<p title=\"\xEF\xBF\xBD\">\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xF4\x8F\xBF\xBD</p>", Kodierung::Utf8, true,
     true},
    {"which Windows-1252 cannot hold", Liste::Rueck, "<p title=\"&#x110000;\">&#x1000000E4; &#4294967524;</p>",
     "<p title=\"&#x110000;\">&#x1000000E4; &#4294967524;</p>", Kodierung::Cp1252, true, true},
};

TEST(Seite, AlleKeepsAndDecodesReferencesAsABrowserReadsThem) {
  for (const Falle& falle : kAlleReferenzen) {
    EXPECT_EQ(Umwandeln(falle.seite, falle.liste, falle.kodierung, {}, falle.alle), falle.erwartet) << falle.name;
    if (!falle.gumboAlt) TreuPruefen(falle.seite, falle.kodierung, falle.name);
  }
}

// The scanner and the converter read runs 16 bytes at a time. A byte that
// needs a reference at each place of a run of every length up to three
// such windows, with a second one in the run's last byte: in text and in a
// quoted value, in both encodings, converted whole and, where the run ends
// near a window's edge, cut at every place.
TEST(Seite, AByteThatNeedsAReferenceIsFoundAtEveryPlaceOfARun) {
  struct Zeichen {
    std::string cp1252, utf8, referenz;
    bool nurImText;  // with -m in text; a value keeps it
  };
  const std::vector<Zeichen> kZeichen = {{"\xE4", "\xC3\xA4", "&auml;", false},
                                         {"\xDF", "\xC3\x9F", "&szlig;", false},
                                         {"&", "&", "&amp;", false},
                                         {">", ">", "&gt;", true},
                                         {"<", "<", "&lt;", true}};
  for (const Kodierung kodierung : {Kodierung::Cp1252, Kodierung::Utf8})
    for (const Liste liste : {Liste::OhneKlammer, Liste::MitKlammer})
      for (const Zeichen& z : kZeichen) {
        if (z.nurImText && liste == Liste::OhneKlammer) continue;
        const std::string& roh = kodierung == Kodierung::Utf8 ? z.utf8 : z.cp1252;
        for (std::size_t laenge = 1; laenge <= 48; ++laenge)
          for (std::size_t bei = 0; bei < laenge; ++bei) {
            // " x" after each: "& " and "< " stay text and no reference.
            std::string lauf, text, wert;
            for (std::size_t k = 0; k < laenge; ++k) {
              const bool hier = k == bei || k + 1 == laenge;
              lauf += hier ? roh + " " : "x";
              text += hier ? z.referenz + " " : "x";
              wert += hier ? (z.nurImText ? roh : z.referenz) + " " : "x";
            }
            const std::string seite = "<p title=\"" + lauf + "\">" + lauf + "</p>" + lauf;
            const std::string erwartet = "<p title=\"" + wert + "\">" + text + "</p>" + text;
            const std::string ganz = Umwandeln(seite, liste, kodierung);
            ASSERT_EQ(ganz, erwartet) << Name(liste) << " length " << laenge << " at " << bei;
            if (laenge % 16 > 1 && laenge % 16 < 15) continue;
            for (std::size_t schnitt = 1; schnitt < seite.size(); ++schnitt)
              ASSERT_EQ(Umwandeln(seite, liste, kodierung, {schnitt}), ganz)
                  << Name(liste) << " length " << laenge << " at " << bei << " cut at " << schnitt;
          }
      }
}

// Random pages of the pieces that real pages are made of, and of the
// broken ones.
class Zufallsseite {
 public:
  // Every fourth page holds SVG and MathML. Gumbo closes an element of
  // theirs only with a bare end tag ("</svg>", not "</svg >"), where
  // browsers take any, and it keeps them open at "</p>" and "</br>",
  // which browsers do not since the standard says so: those pages have
  // bare end tags only, and none of these two.
  explicit Zufallsseite(unsigned saat) : zufall_(saat), fremd_(saat % 4 == 0) {}

  std::string Machen() {
    std::string s;
    const int teile = Zahl(1, 40);
    for (int k = 0; k < teile; ++k) Teil(s);
    return s;
  }

 private:
  int Zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall_); }
  template <std::size_t N>
  const char* Eins(const char* const (&liste)[N]) {
    return liste[static_cast<std::size_t>(Zahl(0, static_cast<int>(N) - 1))];
  }

  std::string Text(int laenge, const char* ohne = "") {
    static const char* const kStuecke[] = {
        "a", "Z", " ", "\n", "\xE4", "\xC4", "\xF6", "\xDF", "\xFC", "&", "&amp;", "&auml", "&auml;",
        "&nbsp", "&#228;", "&#x", "&#xE4", "&#", "<", ">", "\"", "'", "=", "&quot;", "&lt;", "&gt;",
        "&copy=", "&notit;", "&Uuml;", "&szlig;", "-", "--", "!", "/", "]]>", "?", "\t", "1",
        // for --alle. Not the bytes that Windows-1252 leaves undefined:
        // Gumbo turns the control characters they stand for into U+FFFD,
        // where browsers keep them (alle_test has them).
        "\x80", "\x93", "\xE9", "\x9F", "&euro;", "&eacute;", "&#8364;", "&#x80;", "&#8239;", "&#13;",
        "&#10;", "&#0;", "&#60;", "&#38;", "&#34;", "&#39;", "&#32;", "&#61;", "&#97;", "&#59;", "&#35;",
        "&#47;", "&acE;", "&fjlig;"};
    std::string s;
    for (int k = 0; k < laenge; ++k) {
      const std::string stueck = Eins(kStuecke);
      if (stueck.find_first_of(ohne) == std::string::npos) s += stueck;
    }
    return s;
  }

  // Only names that Gumbo knows: it takes any unknown end tag for the end
  // of any unknown element, which browsers do not.
  std::string TagName() {
    static const char* const kNamen[] = {
        "p", "b", "div", "span", "a", "title", "textarea", "script", "style", "xmp", "iframe",
        "noembed", "noframes", "table", "td", "pre", "SCRIPT", "Title", "em", "br", "img", "font"};
    // Foreign content's integration points and the exceptions there; the
    // HTML elements whose start tags leave it; those whose text is raw in
    // HTML, and not in SVG and MathML.
    static const char* const kFremd[] = {
        "svg", "math", "foreignObject", "desc", "mi", "mtext", "mo", "mn", "ms", "mglyph", "malignmark",
        "annotation-xml", "title", "style", "p", "b", "font", "ruby", "span", "sub", "sup", "var", "nobr",
        "tt", "u", "s", "small", "big", "code", "em", "i", "strong", "strike", "center", "blockquote", "dd",
        "dl", "dt", "div", "h1", "h6", "hr", "img", "li", "listing", "menu", "meta", "ol", "pre", "ul", "br",
        "embed", "body", "head", "xmp", "textarea", "iframe", "noembed", "noframes"};
    if (fremd_) {
      // Gumbo fails an assertion of its own on some tables around SVG.
      const std::string name = Zahl(0, 1) ? Eins(kFremd) : Eins(kNamen);
      return name == "table" || name == "td" ? "div" : name;
    }
    return Eins(kNamen);
  }

  void Tag(std::string& s, bool ende) {
    s += ende ? "</" : "<";
    const std::string name = TagName();
    if (ende && fremd_) {
      s += (name == "p" || name == "br" ? "b" : name) + ">";
      return;
    }
    s += name;
    const int attribute = Zahl(0, 3);
    bool inZeichen = false;  // the last value was quoted: no space needed
    for (int k = 0; k < attribute; ++k) {
      s += inZeichen && Zahl(0, 3) == 0 ? "" : Leer();
      // color, face and size make font leave SVG and MathML.
      static const char* const kAttribute[] = {"title", "href", "alt", "data-x", "color", "A", "=", "\"q",
                                               "encoding", "face", "size"};
      s += Eins(kAttribute);
      inZeichen = false;
      switch (Zahl(0, 5)) {
        case 0: break;
        case 1: s += "=\"" + Text(Zahl(0, 6), "\"") + "\""; inZeichen = true; break;
        case 2: s += "='" + Text(Zahl(0, 6), "'") + "'"; inZeichen = true; break;
        case 3: s += "=" + Text(Zahl(0, 6), " \n\t>"); break;
        case 4:
          s += Zahl(0, 1) ? "=\"text/html\"" : Zahl(0, 1) ? "=\"application/xhtml+xml\"" : "=TEXT/HTML";
          inZeichen = s.back() == '"';
          break;
        default: s += " = \"" + Text(Zahl(0, 3), "\"") + "\""; inZeichen = true; break;
      }
    }
    s += Zahl(0, 6) == 0 ? "/>" : Zahl(0, 8) == 0 ? Leer() + ">" : ">";
  }

  // White space in a tag: the tokenizer takes form feed, and CR as LF.
  std::string Leer() {
    static const char* const kLeer[] = {" ", " ", " ", "\n ", "\t", "\f", "\r", "\r\n"};
    return Eins(kLeer);
  }

  // What scripts hold that a tokenizer must not mistake for their end.
  std::string Skript() {
    static const char* const kStuecke[] = {"a && b", "\xE4", "<!--", "-->", "<script>", "</script>",
                                           "</scr", "<script ", "--", "<", "-", "&auml;", "\"",
                                           "</SCRIPT>", "<!-", "</script", " ", "x", "<script/", "<script\f",
                                           // Where the script has ended, a comment: Gumbo takes an
                                           // unknown end tag for the end of any unknown element.
                                           "<!--<scriptx>"};
    std::string s;
    const int laenge = Zahl(0, 8);
    for (int k = 0; k < laenge; ++k) {
      const std::string stueck = Eins(kStuecke);
      if (!fremd_ || stueck != "</script") s += stueck;
    }
    return s;
  }

  void Teil(std::string& s) {
    switch (Zahl(0, 12)) {
      case 0: case 1: case 2: s += Text(Zahl(1, 8)); break;
      case 3: case 4: Tag(s, false); break;
      case 5: Tag(s, true); break;
      case 6: {
        static const char* const kEnden[] = {"-->", "-->", "--!>", "--->", "---!>", "-- >", ""};
        s += "<!--" + Text(Zahl(0, 5)) + Eins(kEnden);
        break;
      }
      case 7: s += Zahl(0, 1) ? "<?php " + Text(3) + "?>" : "</ " + Text(2) + ">"; break;
      case 8: s += "<script>" + Skript() + (Zahl(0, 4) ? "</script>" : ""); break;
      case 9: s += "<style>" + Text(Zahl(0, 4)) + "</style>"; break;
      case 10: {
        static const char* const kEnden[] = {"]]>", "]]>", "]]]>", "]]]]>", "] ]>", ""};
        s += "<![CDATA[" + Text(Zahl(0, 4)) + Eins(kEnden);
        break;
      }
      case 11:
        if (!fremd_) break;
        s += Zahl(0, 1) ? "<svg" : "<math";
        s += Zahl(0, 3) ? ">" : Leer() + ">";
        // noscript is raw text in HTML, as browsers run scripts, but Gumbo
        // reads it as HTML: only where it is an element of SVG or MathML.
        if (Zahl(0, 3) == 0) s += "<noscript>" + Text(Zahl(0, 4)) + "</noscript>";
        break;
      default: s += Zahl(0, 1) ? "<!DOCTYPE html>" : "<textarea>" + Text(Zahl(0, 4)) + "</textarea>"; break;
    }
  }

  std::mt19937 zufall_;
  bool fremd_;
};

// The same pages on every machine, however fast: a fault they show is
// found everywhere or nowhere. UMLAUTIX_SEITEN=200000 runs more by hand.
// Under the sanitizers, which look for faults of memory, a few of them.
#if defined(UMLAUTIX_UNTER_SANITIZER)
constexpr unsigned kZufallsseiten = 100;
#else
constexpr unsigned kZufallsseiten = 600;
#endif

TEST(Seite, RandomPagesKeepTheirTreeInEveryListAndAtEveryCut) {
  const char* anzahl = std::getenv("UMLAUTIX_SEITEN");
  const unsigned seiten =
      anzahl != nullptr ? static_cast<unsigned>(std::strtoul(anzahl, nullptr, 10)) : kZufallsseiten;
  int fehler = 0;
  for (unsigned saat = 1; saat <= seiten && fehler < 5; ++saat) {
    const std::string seite = Zufallsseite(saat).Machen();
    // Every other page in UTF-8.
    const bool utf8 = saat % 2 == 0;
    const std::string name = "page " + std::to_string(saat);
    const bool treu = TreuPruefen(utf8 ? Utf8(seite, Kodierung::Cp1252) : seite,
                                  utf8 ? Kodierung::Utf8 : Kodierung::Cp1252, name);
    // The check of what is left raw reads Windows-1252.
    if (!treu || (utf8 && !VollstaendigPruefen(seite, name))) ++fehler;
  }
}

// Random pages of what decides whether a frameset may still come (white
// space, references to it or to letters, the tags that make the body or
// rule a frameset out), framesets, the tags a frameset ignores, and SVG
// and MathML with annotation-xml around them. Not select: Gumbo ignores
// title, style and their kind inside it, where browsers no longer do; nor
// "</br>", which Gumbo does not read as "<br>" (a row of kBaumFallen).
class Rahmenseite {
 public:
  explicit Rahmenseite(unsigned saat) : zufall_(saat) {}

  std::string Machen() {
    static const char* const kStuecke[] = {
        " ", "\n", "\t", "&#32;", "&#x9;", "&Tab;", "&NewLine;", "&#10", "&#33;", "&nbsp;", "&amp", "&",
        "&#0;", "x", "\xE4", "<div>", "</div>", "<p>", "<input type=hidden>",
        "<input type=\"HIDDEN\" type=text>", "<input type=text type=hidden>", "<input>", "<template>",
        "</template>", "<body>", "</body>", "<br>", "<head>", "</head>", "<html>", "</html>",
        "<meta charset=x>", "<link>", "<svg>", "</svg>", "<math>", "<mi>", "</math>",
        "<annotation-xml encoding=\"text&#47;html\">", "<annotation-xml encoding=x encoding=text/html>",
        "<annotation-xml encoding=TEXT/HTML encoding=x>", "<frameset>", "</frameset>", "<frame>",
        "<noframes>\xE4<!--</noframes>", "<title><!--</title>\xE4-->", "<style><!--</style>\xE4-->",
        "<script><!--</script>\xE4-->", "<textarea>\xE4</textarea>", "<xmp>\xE4<!--</xmp>-->",
        "<!-- \xE4 -->", "<table>", "<img>", "<plaintext>"};
    std::string s;
    const int teile = std::uniform_int_distribution<int>(1, 25)(zufall_);
    for (int k = 0; k < teile; ++k)
      s += kStuecke[std::uniform_int_distribution<std::size_t>(0, std::size(kStuecke) - 1)(zufall_)];
    return s;
  }

 private:
  std::mt19937 zufall_;
};

TEST(Seite, RandomPagesAroundAFramesetKeepTheirTree) {
  int fehler = 0;
  for (unsigned saat = 1; saat <= 500 && fehler < 5; ++saat) {
    const std::string seite = Rahmenseite(saat).Machen();
    const bool utf8 = saat % 2 == 0;
    if (!TreuPruefen(utf8 ? Utf8(seite, Kodierung::Cp1252) : seite, utf8 ? Kodierung::Utf8 : Kodierung::Cp1252,
                     "frameset page " + std::to_string(saat)))
      ++fehler;
  }
}

TEST(Seite, PiecesOfAnySizeGiveTheSameAsTheWholePage) {
  for (unsigned saat = 1; saat <= 300; ++saat) {
    const std::string seite = Zufallsseite(saat).Machen();
    std::mt19937 zufall(saat);
    for (const bool alle : {false, true})
      for (const Liste liste : kListen) {
        std::vector<std::size_t> schnitte;
        for (std::size_t bei = 0; (bei += std::uniform_int_distribution<std::size_t>(0, 6)(zufall)) < seite.size();)
          schnitte.push_back(bei);
        EXPECT_EQ(Umwandeln(seite, liste, Kodierung::Utf8, schnitte, alle),
                  Umwandeln(seite, liste, Kodierung::Utf8, {}, alle))
            << Name(liste, alle) << "\n" << seite;
      }
  }
}

// A converter as it is, except that it does not name its bytes: the
// scanner then hands it every run.
class JederLauf final : public Umsetzer {
 public:
  explicit JederLauf(std::unique_ptr<Umsetzer> innen) : innen_(std::move(innen)) {}
  std::size_t Umsetzen(std::string_view stueck, Lauf lauf, std::string& aus) override {
    return innen_->Umsetzen(stueck, lauf, aus);
  }

 private:
  std::unique_ptr<Umsetzer> innen_;
};

TEST(Seite, RunsLeftToTheScannerComeOutAsTheConverterWouldWriteThem) {
  for (unsigned saat = 1; saat <= 200; ++saat) {
    std::mt19937 zufall(saat);
    std::string roh = Zufallsseite(saat).Machen();
    // These pages have an "&" in nearly every run; every other one without
    // any has many runs that need nothing, and some that need only a
    // letter.
    if (saat % 2 == 0) roh.erase(std::remove(roh.begin(), roh.end(), '&'), roh.end());
    const Kodierung kodierung = saat % 4 < 2 ? Kodierung::Utf8 : Kodierung::Cp1252;
    const std::string seite = kodierung == Kodierung::Utf8 ? Utf8(roh, Kodierung::Cp1252) : roh;
    // Whole, and in pieces short enough to cut runs and hold their tails.
    std::vector<std::size_t> schnitte;
    for (std::size_t bei = 0; (bei += std::uniform_int_distribution<std::size_t>(1, 40)(zufall)) < seite.size();)
      schnitte.push_back(bei);
    for (const auto& teile : {std::vector<std::size_t>{}, schnitte})
      for (const bool alle : {false, true})
        for (const Liste liste : kListen) {
          auto machen = [&] { return alle ? AlleUmsetzer(liste, kodierung) : ListenUmsetzer(liste, kodierung); };
          const auto benannt = machen();
          JederLauf jeder(machen());
          bool wortlautBenannt = false, wortlautJeder = false;
          EXPECT_EQ(Umwandeln(seite, *benannt, teile, &wortlautBenannt), Umwandeln(seite, jeder, teile, &wortlautJeder))
              << Name(liste, alle) << ", " << teile.size() + 1 << " pieces\n" << seite;
          EXPECT_EQ(wortlautBenannt, wortlautJeder) << Name(liste, alle) << "\n" << seite;
        }
  }
}

}  // namespace

namespace {

std::string Inhalt(const fs::path& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Kodierung KodierungVon(const std::string& bytes) {
  Utf8Pruefer pruefer;
  pruefer.Weiter(bytes);
  return pruefer.Gueltig() ? Kodierung::Utf8 : Kodierung::Cp1252;
}

int Programm(const std::string& argumente) {
  const int status = std::system((std::string(UMLAUTIX_UMWANDELN) + " " + argumente).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// German manuals from Debian's documentation packages, which
// scripts/deps.sh installs; they stay out of the repository.
std::vector<fs::path> DeutscheSeiten() {
  std::vector<fs::path> seiten;
  for (const char* ort : {"/usr/share/doc/maint-guide-de/html", "/usr/share/debian-reference",
                          "/usr/share/doc/debian/FAQ/de"}) {
    std::error_code egal;
    for (const auto& e : fs::directory_iterator(ort, egal)) {
      const std::string name = e.path().filename();
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".de.html") == 0) seiten.push_back(e.path());
    }
  }
  std::sort(seiten.begin(), seiten.end());
  return seiten;
}

}  // namespace

TEST(Seite, RealGermanPagesKeepTheirTreeWhenConvertedInPlace) {
  const std::vector<fs::path> seiten = DeutscheSeiten();
  if (seiten.empty())
    GTEST_SKIP() << "no German manual pages: scripts/deps.sh installs maint-guide-de, "
                    "debian-reference-de and debian-faq-de";
  std::string muster = (fs::temp_directory_path() / "seiten-XXXXXX").string();
  const fs::path ordner = ::mkdtemp(muster.data());
  std::vector<std::string> original, baum;
  for (std::size_t k = 0; k < seiten.size(); ++k) {
    original.push_back(Inhalt(seiten[k]));
    baum.push_back(Baum(original.back(), KodierungVon(original.back())));
  }
  auto anlegen = [&](const std::vector<std::string>& inhalte) {
    fs::remove_all(ordner);
    fs::create_directories(ordner);
    for (std::size_t k = 0; k < inhalte.size(); ++k)
      std::ofstream(ordner / ("s" + std::to_string(k) + ".html"), std::ios::binary) << inhalte[k];
  };
  auto lesen = [&] {
    std::vector<std::string> inhalte;
    for (std::size_t k = 0; k < seiten.size(); ++k)
      inhalte.push_back(Inhalt(ordner / ("s" + std::to_string(k) + ".html")));
    return inhalte;
  };
  auto gleicherBaum = [&](const std::vector<std::string>& inhalte, const char* was) {
    for (std::size_t k = 0; k < seiten.size(); ++k)
      EXPECT_EQ(Baum(inhalte[k], KodierungVon(inhalte[k])), baum[k]) << was << " " << seiten[k];
  };

  std::vector<std::vector<std::string>> hin;
  for (const char* liste : {"-o", "-m", "-r", "-a"}) {
    anlegen(original);
    EXPECT_EQ(Programm(std::string(liste) + " -i " + ordner.string()), 0) << liste;
    hin.push_back(lesen());
    gleicherBaum(hin.back(), liste);
    // The pages hold umlauts and raw "&" in text: something changed (they
    // hold no letter references to turn back).
    if (std::string(liste) != "-r") EXPECT_TRUE(hin.back() != original) << liste;
    // Converted once, a page has nothing left that -p would name.
    EXPECT_EQ(Programm(std::string(liste) + " -p " + ordner.string() + " >/dev/null"), 0) << liste;
  }
  // Backwards: the umlauts come back, and the tree is the same again.
  anlegen(hin[0]);
  EXPECT_EQ(Programm("-r -i " + ordner.string()), 0);
  const std::vector<std::string> zurueck = lesen();
  gleicherBaum(zurueck, "-r");
  EXPECT_TRUE(zurueck != hin[0]);
  // And every reference of --alle.
  anlegen(hin[3]);
  EXPECT_EQ(Programm("-r -a -i " + ordner.string()), 0);
  gleicherBaum(lesen(), "-r -a");
  fs::remove_all(ordner);
}

// A large regular file is read in pieces on all cores, each piece by a
// scanner of its own that guesses it begins in text; where the guess is
// wrong (in a script, a comment, SVG, a tag over two lines) or the stack
// of open elements matters, the result must still be that of one stream.
TEST(Seite, ALargePageReadInPiecesOnAllCoresIsConvertedAsInOneStream) {
  // Each between text long enough to make pieces of its own.
  static const char* const kBausteine[] = {
      "<div><span title=\"\xE4\">\n",
      "<script>\nif (a && b) {\n  s = \"<!--<script>\xE4</script>-->\";\n}\n</script>\n",
      // The end tag of the span opened pieces before closes the SVG: the
      // style after it is raw text again.
      "<svg><g>\n</span><style>\xE4</style>\n",
      "<svg>\n<style>\n\xE4 & x\n</style>\n<![CDATA[\n\xE4\n]]>\n</svg>\n",
      "<!-- \n\xE4 &\n -->\n",
      "<a\nhref=\"?a=1&b=\xE4&amp;c\"\n>&quot;x&quot;</a>\n",
      "<textarea>\n</div>\xE4 &quot;\n</textarea>\n",
      "&auml\n&#228\n&\n",
      "</div>\n",
      // With the div closed pieces before, this end tag closes nothing,
      // and the style is SVG's, where text is converted.
      "<svg><g>\n</div><style>\xE4</style>\n</svg>\n",
      // A piece that closes what an earlier one opened, and opens what a
      // later one closes: its tags are followed again in order.
      "<div>\n",
      "</div><br><span title=\"\xE4\"><img src=x>\n",
      "<svg><g>\n</span><style>\xE4</style>\n",
  };
  // And some longer than a piece, so that pieces begin inside them.
  std::string kommentar = "<!--\n", skript = "<script>\n";
  for (int z = 0; z < 20000; ++z) {
    kommentar += "\xE4 & <b>\n";
    skript += "a && b; // <b>\xE4\n";
  }
  kommentar += "-->\n";
  skript += "</script>\n";
  std::mt19937 zufall(7);
  std::string seite = "<!DOCTYPE html>\n<title>Gr\xFC\xDF" "e</title>\n";
  for (std::size_t k = 0; seite.size() < (std::size_t{5} << 20); ++k) {
    const unsigned zeilen = 1000 + zufall() % 3000;
    for (unsigned z = 0; z < zeilen; ++z) seite += "<p class=\"z\">Gr\xFC\xDF" "e & Co &amp; &auml; \"K\xFCsse\"</p>\n";
    seite += kBausteine[k % std::size(kBausteine)];
    if (k % 7 == 3) seite += k % 2 ? kommentar : skript;
  }
  std::string muster = (fs::temp_directory_path() / "grosse-seite-XXXXXX").string();
  const fs::path ordner = ::mkdtemp(muster.data());
  const fs::path ein = ordner / "seite.html", aus = ordner / "aus.html";
  std::ofstream(ein, std::ios::binary) << seite;
  for (const bool alle : {false, true})
    for (const Liste liste : kListen) {
      EXPECT_EQ(Programm(Name(liste, alle) + " --seite <" + ein.string() + " >" + aus.string()), 0);
      EXPECT_TRUE(Inhalt(aus) == Umwandeln(seite, liste, Kodierung::Cp1252, {}, alle)) << Name(liste, alle);
    }
  fs::remove_all(ordner);
}

// Bytes outside ASCII in the markup of a large page read in pieces are
// found in whichever piece holds them, also after pieces without any and
// beside text and values full of them, which --alle converts.
TEST(Seite, ALargePageReadInPiecesIsNamedForMarkupOutsideAsciiWhereverItStands) {
  std::string zeilen;
  while (zeilen.size() < (std::size_t{3} << 20))
    zeilen += "<p title=\"Gr\xFC\xDF" "e\">K\xFCsse &amp; Gr\xFC\xDF" "e</p>\n";
  struct Fall {
    const char* name;
    const char* markup;
    double wo;  // where in the page, as a part of its length
    bool benannt;
  };
  const Fall faelle[] = {
      {"none", "", 0, false},
      {"a comment at the beginning", "<!-- \xE4 -->\n", 0, true},
      {"a comment in a late piece", "<!-- \xE4 -->\n", 0.8, true},
      {"an attribute's name at the end", "<p d\xE4ta=1>\n", 1, true},
  };
  std::string muster = (fs::temp_directory_path() / "grosse-seite-XXXXXX").string();
  const fs::path ordner = ::mkdtemp(muster.data());
  const fs::path ein = ordner / "seite.html", fehler = ordner / "fehler.txt";
  for (const Fall& fall : faelle) {
    std::string seite = zeilen;
    const std::size_t wo = seite.find('\n', static_cast<std::size_t>(fall.wo * static_cast<double>(seite.size() - 1)));
    seite.insert(wo == std::string::npos ? seite.size() : wo + 1, fall.markup);
    std::ofstream(ein, std::ios::binary) << seite;
    EXPECT_EQ(Programm("-a --seite <" + ein.string() + " >/dev/null 2>" + fehler.string()), 0) << fall.name;
    EXPECT_EQ(Inhalt(fehler).find("Zeichen au\xC3\x9F" "erhalb von ASCII") != std::string::npos, fall.benannt)
        << fall.name << ": " << Inhalt(fehler);
  }
  fs::remove_all(ordner);
}

// Inside SVG every open element counts until it is closed, up to a bound:
// a page with more open there is refused whole and left as it is.
TEST(Seite, APageTooDeepInSvgIsRefusedAndLeftAsItIs) {
  std::string muster = (fs::temp_directory_path() / "tiefe-seite-XXXXXX").string();
  const fs::path ordner = ::mkdtemp(muster.data());
  const fs::path seite = ordner / "seite.html", fehler = ordner / "fehler.txt";
  struct Fall {
    int tiefe;  // open elements
    bool abgelehnt;
  };
  for (const Fall fall : {Fall{static_cast<int>(kFremdeTiefe), false}, Fall{static_cast<int>(kFremdeTiefe) + 1, true}}) {
    // The style after </svg> is HTML's raw text.
    const std::string inhalt = Tief("<p>\xE4</p><svg>", "<g>", fall.tiefe - 1, "</svg><style>\xE4</style>");
    std::ofstream(seite, std::ios::binary) << inhalt;
    EXPECT_EQ(Programm("-i " + seite.string() + " 2>" + fehler.string()), fall.abgelehnt ? 2 : 0) << fall.tiefe;
    const std::string nachher = Inhalt(seite);
    if (fall.abgelehnt) {
      EXPECT_TRUE(nachher == inhalt);
      EXPECT_NE(Inhalt(fehler).find("zu tief verschachtelt: mehr als 65536 Elemente"), std::string::npos)
          << Inhalt(fehler);
    } else {
      EXPECT_TRUE(nachher == Tief("<p>&auml;</p><svg>", "<g>", fall.tiefe - 1, "</svg><style>\xE4</style>"));
    }
  }
  fs::remove_all(ordner);
}
