/*
 * Defines the word tables, the banned names and the colours that other code reads as shared
 * constants, with two functions that make the banned names searchable. The tables are read by
 * position, so the order of their entries is part of their meaning. Their sizes are fixed by type:
 * an entry too many does not compile, while one too few leaves an empty string or a zero at the
 * end. C++ sets no order of initialisation between source files, so a static initialiser elsewhere
 * must not rely on these constants.
 */
#include "render/Vocabulary.h"

#include <cctype>

// The three ion tables run in parallel and must be changed together: index 2 is "Cl" here,
// "Chloride" in ionNames and -1 in ionCharges.
const std::array<std::string, 4> ionSymbols = {"Na", "K", "Cl", "Ca"};
const std::array<std::string, 4> ionNames = {"Sodium", "Potassium", "Chloride", "Calcium"};
const std::array<int, 4> ionCharges = {1, 1, -1, 2};
const std::array<std::string, 4> transmitterNames = {"Glutamate", "GABA", "Noradrenaline", "Serotonin"};
const std::array<std::string, 3> neuritePartNames = {"Soma", "Axon", "Dendrite"};
// Looked up by action number, so 2 gives "Reset timer". Inserting an entry before the end would
// rename the actions after it.
const std::array<std::string, 6> ruleActionNames = {"Close", "Open",  "Reset timer", "Release transmitter",
                                                    "Lock",  "Unlock"};
const std::array<std::string, 4> limbCategoryNames = {"Basic", "Organs", "Senses", "Decoration"};
const std::array<std::string, 6> itemKindNames = {"Plant", "Rock", "Plankton", "Meat", "Egg", "Metal"};
// Index 0 holds "1st", so a place counted from 1 needs one taken off. Nothing follows "4th".
const std::array<std::string, 4> racePlaces = {"1st", "2nd", "3rd", "4th"};

// Alphabetical except that LOO stands before LOL.
const std::array<std::string, kCellWordCount> cellWords = {
    "AAH", "ABA", "ABO", "ABS", "ACE", "ACT", "ADD", "ADO", "ADS", "AFT", "AGE", "AGO", "AHA", "AHI", "AID", "AIL",
    "AIM", "AIR", "ALA", "ALE", "ALL", "ALT", "AMP", "AND", "ANT", "ANY", "APE", "APT", "ARC", "ARE", "ARF", "ARK",
    "ARM", "ART", "ASH", "ASK", "ASP", "ATE", "AWE", "AWL", "AXE", "AYE", "BAA", "BAG", "BAH", "BAM", "BAN", "BAP",
    "BAR", "BAT", "BAY", "BED", "BEE", "BEG", "BET", "BIB", "BID", "BIG", "BIN", "BIO", "BIT", "BOA", "BOG", "BOO",
    "BOP", "BOT", "BOW", "BOX", "BOY", "BRO", "BRR", "BUB", "BUD", "BUG", "BUN", "BUS", "BUT", "BUY", "BYE", "CAB",
    "CAN", "CAP", "CAR", "CAT", "CAW", "CAY", "CIS", "COD", "COG", "CON", "COO", "COT", "COW", "COY", "CRY", "CUB",
    "CUD", "CUE", "CUP", "CUT", "DAB", "DAD", "DAN", "DAP", "DAW", "DAY", "DEW", "DID", "DIE", "DIG", "DIM", "DIN",
    "DIP", "DOE", "DOG", "DOT", "DRY", "DUB", "DUD", "DUE", "DUG", "DUH", "DUN", "DUO", "DYE", "EAR", "EAT", "EBB",
    "EEK", "EEL", "EGG", "EGO", "EKE", "ELF", "ELK", "ELM", "EMU", "END", "EON", "ERA", "ERE", "ERR", "ETA", "EVE",
    "EWE", "EYE", "FAB", "FAD", "FAE", "FAN", "FAR", "FAX", "FED", "FEE", "FEH", "FEM", "FEN", "FEW", "FEZ", "FIB",
    "FIE", "FIG", "FIN", "FIR", "FIT", "FIX", "FLY", "FOB", "FOE", "FOG", "FOR", "FOX", "FRO", "FRY", "FUN", "FUR",
    "GAB", "GAG", "GAL", "GAM", "GAP", "GAS", "GAY", "GEE", "GEL", "GEM", "GET", "GIB", "GIG", "GNU", "GOB", "GOD",
    "GOO", "GOT", "GUM", "GUT", "GUY", "GYM", "HAD", "HAH", "HAM", "HAP", "HAS", "HAT", "HAW", "HAY", "HEH", "HEM",
    "HEN", "HER", "HES", "HET", "HEW", "HEX", "HEY", "HIC", "HID", "HIM", "HIP", "HIS", "HIT", "HMM", "HOG", "HOP",
    "HOT", "HOW", "HUB", "HUE", "HUG", "HUH", "HUM", "HUN", "ICE", "ICH", "ICK", "ICY", "ILK", "ILL", "IMP", "INK",
    "INN", "ION", "IRE", "IRK", "IVY", "JAB", "JAM", "JAR", "JAW", "JAY", "JEE", "JET", "JIB", "JIG", "JOB", "JOE",
    "JOG", "JOT", "JOY", "JUG", "JUT", "KAT", "KAY", "KEA", "KEN", "KEY", "KID", "KIN", "KIT", "KOI", "LAB", "LAD",
    "LAG", "LAP", "LAW", "LAX", "LAY", "LED", "LEG", "LET", "LEY", "LEZ", "LID", "LIE", "LIP", "LIT", "LOB", "LOG",
    "LOO", "LOL", "LOP", "LOT", "LOW", "LOX", "LUG", "LUV", "LUX", "LYE", "MAD", "MAN", "MAP", "MAR", "MAT", "MAW",
    "MAX", "MAY", "MEG", "MEN", "MET", "MEW", "MIC", "MID", "MOB", "MOD", "MOL", "MOM", "MOO", "MOP", "MOW", "MUD",
    "MUG", "MUM", "NAB", "NAE", "NAH", "NAP", "NAW", "NAY", "NET", "NEW", "NIB", "NIL", "NIP", "NIX", "NOD", "NOM",
    "NOO", "NOR", "NOT", "NOW", "NUB", "NUN", "NUT", "OAF", "OAK", "OAR", "OAT", "ODD", "ODE", "OFF", "OFT", "OHM",
    "OHO", "OIL", "OLD", "OLE", "ONE", "ONO", "OOH", "OPT", "ORB", "ORE", "OUR", "OUT", "OWL", "OWN", "OXO", "PAD",
    "PAL", "PAN", "PAR", "PAT", "PAW", "PAY", "PEA", "PEG", "PEN", "PER", "PET", "PEW", "PIE", "PIG", "PIN", "PIP",
    "PIT", "PLY", "POD", "POI", "POP", "POT", "POW", "POX", "PRO", "PRY", "PSI", "PUG", "PUN", "PUP", "PUS", "PUT",
    "RAD", "RAG", "RAM", "RAN", "RAP", "RAT", "RAW", "RAY", "RED", "REF", "RET", "REX", "RIB", "RID", "RIF", "RIG",
    "RIM", "RIP", "ROB", "ROD", "ROE", "ROT", "ROW", "RUE", "RUG", "RUN", "RUT", "RYE", "SAD", "SAG", "SAP", "SAT",
    "SAW", "SAY", "SEA", "SEE", "SEG", "SET", "SEW", "SHE", "SHH", "SHY", "SIN", "SIP", "SIR", "SIS", "SIT", "SIX",
    "SKA", "SKI", "SKY", "SLY", "SOB", "SOD", "SOL", "SON", "SOS", "SOW", "SOY", "SPA", "SPY", "STY", "SUB", "SUE",
    "SUM", "SUN", "TAB", "TAD", "TAG", "TAN", "TAO", "TAP", "TAR", "TAU", "TEA", "TED", "TEE", "TEN", "THE", "THO",
    "THY", "TIC", "TIE", "TIN", "TIP", "TOE", "TOG", "TOM", "TON", "TOO", "TOP", "TOW", "TOY", "TRY", "TSK", "TUB",
    "TUG", "TUX", "TWO", "UGH", "UKE", "UMM", "URN", "USE", "UWU", "VAN", "VAT", "VET", "VEX", "VIA", "VOW", "WAD",
    "WAG", "WAS", "WAX", "WAY", "WEB", "WED", "WEE", "WET", "WHO", "WHY", "WIG", "WIN", "WIT", "WOE", "WON", "WOO",
    "WOT", "WOW", "WRY", "YAH", "YAM", "YAR", "YAW", "YAY", "YEA", "YEH", "YEP", "YES", "YET", "YEW", "YOU", "YUK",
    "YUM", "YUP", "ZAG", "ZAP", "ZIG", "ZIP", "ZIT", "ZOO",
};

// Our own short list of words no shared creature may be named.
const std::string bannedNames =
    "anal,anus,arse,arsehole,ass,asshole,bastard,bitch,bollocks,boner,bullshit,clit,cock,cocksucker,coon,crap,"
    "cum,cunt,dick,dickhead,dildo,dyke,fag,faggot,fuck,fucker,fucking,goddamn,jizz,kike,motherfucker,nazi,"
    "nigga,nigger,penis,piss,porn,prick,pussy,rape,rapist,retard,scrotum,sex,shit,shithead,slut,spic,tits,"
    "twat,vagina,wank,wanker,whore,";

// Hands out a reference to one list that lives until the program ends, so callers need not copy
// it.
const std::vector<std::string>& BannedNameList() {
  // The lambda runs only on the first call, and C++ makes other threads that arrive meanwhile wait
  // for it.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
      const std::string::size_type comma = bannedNames.find(',', start);
      // With the text "a,b," the loop adds "a" and "b", then start equals the length of the text.
      // Both find and substr accept that position, so the last entry becomes an empty string
      // instead of an exception.
      if (comma == std::string::npos) {
        out.push_back(bannedNames.substr(start));
        return out;
      }
      out.push_back(bannedNames.substr(start, comma - start));
      start = comma + 1;
    }
  }();
  return list;
}

// Compares whole names without regard to case: "CRAP" matches its entry, but "scrape" does not,
// although it contains the word.
bool IsBannedName(const std::string& name) {
  std::string lower = name;
  // The cast is needed because tolower is undefined for negative values, which a plain char can
  // hold for bytes of non-ASCII text. Bytes are lowered one at a time, so multi-byte letters are
  // not folded as letters.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& entry : BannedNameList()) {
    // The empty last entry matches only an empty name, which nobody can save.
    if (entry == lower) return true;
  }
  return false;
}

// Channels run from 0 to 1 in the order red, green, blue, alpha.
const ZelColor branchColor(0.79f, 0.75f, 0.66f, 1);
// A Vector3 holds the three colour channels only and has no alpha.
const Vector3 muscleTint{0.6f, 0, 0.1f};

// The closing slash lets a file name be appended directly.
const std::string lightScriptFolder = "lights/";

// The hex constants hold one byte each for red, green and blue, highest first: 0x1C1912 is 28, 25
// and 18 out of 255.
const ZelColor roomDarkColor = ZelColor::NewHex(0x1C1912);
const ZelColor roomEarthColor = ZelColor::NewHex(0x4F3F2C);
const Vector3 editorShade{0.37f, 0.12f, 0.12f};

const ZelColor goldColor = ZelColor::NewHex(0xE8AB31);
const ZelColor blackColor(0, 0, 0, 1);
const ZelColor whiteColor(1, 1, 1, 1);
const ZelColor shadowColor(0, 0, 0, 0.95f);
// This and the next three are neutral greys with equal channels. They do not stand in order of
// brightness: darkShade at 0.1 is darker than dimShade at 0.3.
const Vector3 dimShade{0.3f, 0.3f, 0.3f};
const Vector3 darkShade{0.1f, 0.1f, 0.1f};
const Vector3 greyShade{0.6f, 0.6f, 0.6f};
const Vector3 paleShade{0.75f, 0.75f, 0.75f};
const ZelColor greenColor = ZelColor::NewHex(0x5BAD4D);
const ZelColor cyanColor = ZelColor::NewHex(0x5EBFD8);
const ZelColor traceYellow = ZelColor::NewHex(0xF8D95A);
const ZelColor rulePink = ZelColor::NewHex(0xF483E5);
// The same bytes as rulePink with green and blue swapped, so the two differ in hue but share
// saturation and lightness.
const ZelColor ruleYellow = ZelColor::NewHex(0xF4E583);
const ZelColor mutedRed = ZelColor::NewHex(0x9A5A5A);
const ZelColor optionGreen = ZelColor::NewHex(0x43CA41);
const ZelColor panelDark = ZelColor::NewHex(0x050D13);
const ZelColor trashRed = ZelColor::NewHex(0xA71E39);
const ZelColor poolBlue = ZelColor::NewHex(0x1059B5);
const ZelColor poolGreen = ZelColor::NewHex(0x91CB37);
const ZelColor bucketGreen = ZelColor::NewHex(0x94AE51);
const ZelColor bucketDark = ZelColor::NewHex(0x173F17);
