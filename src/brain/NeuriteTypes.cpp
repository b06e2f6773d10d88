/*
 * Lookups that turn a neurite type or an id into names, script files, icon paths and descriptions.
 * The type functions treat 0..2 as indices into one small name table, and values outside it give
 * empty text, except in the wrapping step to the next type. Ids of any sign are reduced to a
 * position in the short-name table. Apart from the constant tables nothing is stored, so calls may
 * come in any order.
 */
#include "brain/NeuriteTypes.h"

#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/Numbers.h"

namespace {

// Indexed by NeuriteType, so the order must match the enum. The script constants and icon file
// names are derived from these words too, in lower case.
const char* const kTypeNames[] = {"Soma", "Axon", "Dendrite"};

// The short names; alphabetical except that LOO stands before LOL.
const std::array<std::string, kShortNameCount> kShortNames = {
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
    "YUM", "YUP", "ZAG", "ZAP", "ZIG", "ZIP", "ZIT", "ZOO"};

std::string Lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string NeuriteTypeName(int type) { return IsNeuriteType(type) ? kTypeNames[type] : ""; }

// Guards the indexing of kTypeNames; a fourth type needs this bound, the table and the loop in
// RegisterNeuriteConstants changed together.
bool IsNeuriteType(int value) { return value >= 0 && value <= 2; }

int NextNeuriteType(int type) {
  // Wraps into 1..2 like the game's WrapInt (one past the maximum gives the minimum).
  int v = type + 1;
  // Shifts to base 0, wraps, and shifts back; the added 2 keeps a negative remainder in range.
  // Type 1 gives v = 2 and stays 2, type 2 gives v = 3 and wraps to 1, and a soma (0) gives 1, so
  // soma is never the result.
  v = ((v - 1) % 2 + 2) % 2 + 1;
  return v;
}

// Soma and axon share a script, and simulateAxons chooses between its two variants; a dendrite
// ignores the flag. Other types give an empty name, which the caller has to expect.
std::string NeuriteScriptName(int type, bool simulateAxons) {
  if (type == kDendrite) return "neurite_dendrite.mc";
  if (type == kSoma || type == kAxon) return simulateAxons ? "neurite_axon_simulated.mc" : "neurite_axon.mc";
  return "";
}

std::string NeuriteIconPath(int type) {
  // Must come before the table access below, which has no bounds check of its own. Type 2 gives
  // "gfx/brain/icon_dendrite.png".
  if (!IsNeuriteType(type)) return "";
  return "gfx/brain/icon_" + Lower(kTypeNames[type]) + ".png";
}

std::string NeuriteDescription(int type) {
  // Built once, at the first call, and shared by later ones. Lookup goes through find because the
  // map is const and an unknown type must not add an entry.
  static const std::map<int, std::string> descriptions = {
      {kSoma, "The main body of a neuron."},
      {kAxon, "Active. Can send action potentials to communicate with distant cells."},
      {kDendrite, "Passive. Activity only spreads a few tiles, making this good for receiving signals."},
  };
  auto it = descriptions.find(type);
  return it == descriptions.end() ? "" : it->second;
}

// Calls define three times before returning, in ascending type order, and keeps no copy of it. An
// empty std::function would throw std::bad_function_call.
void RegisterNeuriteConstants(const std::function<void(const std::string&, float)>& define) {
  for (int type = 0; type <= 2; ++type) define(Lower(kTypeNames[type]), static_cast<float>(type));
}

// The % operator keeps the sign of id, so the count is added and the remainder taken again. Id -1
// gives -1, then 551, the last word; id 552 gives 0. The first remainder is above -552, so the
// addition cannot overflow even for the smallest int.
int ShortNameIndex(int id) { return ((id % kShortNameCount) + kShortNameCount) % kShortNameCount; }

// Returns a reference into the constant table, so nothing is copied and it stays valid while the
// program runs. Ids that differ by a multiple of 552 share a word.
const std::string& ShortNameForId(int id) { return kShortNames[ShortNameIndex(id)]; }

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
int RoundToInt(float x) { return ToIntChecked(std::floor(x + 0.5f)); }
