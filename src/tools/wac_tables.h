#pragma once
// What the WAC checker knows of the language: parameter kinds, the command
// table with its flags and game notes, keywords, operators, named values,
// built-in groups and the name lists the game's compiler accepts. All fixed;
// words match without regard to case, each table keeps its display spelling.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kav::tools::wac {

enum class Param : std::uint8_t {
  Null,
  Value,
  Number,
  Red,
  Green,
  Blue,
  Distance,
  Heading,
  Seconds,
  Hour,
  Meters,
  Ssn,
  Group,
  Team,
  Area,
  Target,
  WpList,
  Text,
  FileName,
  SoundSet,
  TextToken,
  Face,
  Fx,
  Ammo,
  Anim,
  Cheat,
  IfName,
  Variable,
};
inline constexpr int kParamKinds = 28;

// The kind's name as messages show it ("ssn", "distance").
std::string_view paramName(Param kind);

// Command flags.
enum CommandFlag : std::uint16_t {
  kTextCommand = 1 << 0,    // its text or file name is cut at 63 characters
  kHostPlayer = 1 << 1,     // works on the host's own player
  kMayCrashServer = 1 << 2, // host-player command that may crash a dedicated server
  kColour = 1 << 3,         // host-only colour command
  kHalfColour = 1 << 4,     // colour command on the half scale 0-127
  kPlayerFlag = 1 << 5,     // its number is a player flag 0-16
  kSetsVariable = 1 << 6,   // writes the variable in its first value
};

struct Command {
  std::string_view name; // as the table spells it
  std::array<Param, 4> params;
  std::uint8_t count;   // values it takes
  std::uint16_t flags;  // CommandFlag bits
  std::string_view note; // the game note, reported once per file; empty for none
};

inline constexpr int kCommandCount = 165;
std::span<const Command> commands();

enum class Keyword : std::uint8_t {
  If,
  Then,
  Else,
  ElseIf,
  EndIf,
  End,
  Enter,
  Leave,
  DoSeq,
  DoRnd,
  Next,
  GLoop,
  PLoop,
  Var,
  Cheat,
  Run,
  Not,
  And,
  Or,
};
inline constexpr int kKeywordCount = 19;
std::string_view keywordName(Keyword k); // upper case, as written in messages

// The 18 operators, longest spellings first where one begins another.
enum class Op : std::uint8_t {
  NotEqual,   // !=
  Modulo,     // %
  Multiply,   // *
  AndAnd,     // &&
  Plus,       // +
  Divide,     // /
  Minus,      // -
  Less,       // <
  LessEqual,  // <=
  LessGreater, // <>
  Greater,    // >
  Equal,      // ==
  GreaterEqual, // >=
  And,        // AND
  Xor,        // ^
  Or,         // OR
  OrOr,       // ||
  TildeEqual, // ~=
};
inline constexpr int kOperatorCount = 18;
std::string_view operatorText(Op op);
bool isArithmetic(Op op);
bool isDivision(Op op);
bool isAndLike(Op op); // AND, &&
bool isOrLike(Op op);  // OR, ||

inline constexpr int kNamedValueCount = 24;
std::span<const std::string_view> namedValues();
inline constexpr int kPlayerValue = 20; // "Player" in namedValues()
inline constexpr int kWindValue = 9;    // "wind"

std::span<const std::string_view> builtinGroups(); // G_humans ...
std::span<const std::string_view> faceNames();
std::span<const std::string_view> animationNames(); // 252
std::span<const std::string_view> fxNames();
std::span<const std::string_view> ammoNames();
std::span<const std::string_view> soundSetNames();

// The game's compile errors with the checker's explanation; empty
// explanation: the game's text is shown as it stands.
std::string_view explanationOf(std::string_view gameMessage);

// --- lookups (without regard to case) ---
struct WordInfo {
  enum class Kind : std::uint8_t {
    None,
    Keyword,
    Command,
    NamedValue,
    Group,
  };
  Kind kind = Kind::None;
  int index = 0; // keyword, command, named value or group index
};
WordInfo lookupWord(std::string_view word);

bool isFace(std::string_view word);
bool isAnimation(std::string_view word);
bool isFx(std::string_view word);
bool isAmmo(std::string_view word);
bool isSoundSet(std::string_view word);

// A numbered variable V0..V255 / G0..G255: 'V' or 'G' followed by digits only.
struct NumberedVariable {
  char letter;    // 'V' or 'G'
  long long number; // may be too big; saturated
};
std::optional<NumberedVariable> numberedVariable(std::string_view word);

// The 185 names of the closest-name suggestion: the commands in table order,
// the 19 keywords, then "never" once more. Spelling as the tables have it.
std::span<const std::string_view> suggestionNames();

} // namespace kav::tools::wac
