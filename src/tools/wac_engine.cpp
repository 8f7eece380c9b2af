// The WAC checking engine. The game's compiler is a single pass over the
// tokens of a script with a little state (the open blocks, the condition being
// read, the command whose values are being read); the checker runs the same
// state machine and records what the game would reject, then what the game
// accepts but does not do what the script says.

#include "tools/wac_engine.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "tools/wac_messages.h"
#include "tools/wac_suggest.h"
#include "tools/wac_tables.h"

namespace kav::tools::wac {

// Any value outside the three kinds also reads "error".
std::string_view kindName(Kind kind) {
  switch (kind) {
  case Kind::Error: return "error";
  case Kind::Warning: return "warning";
  case Kind::Note: return "note";
  }
  return "error";
}

namespace {

// ===================================================================== text

char lowerAscii(char c) {
  // Only ASCII letters are lowered; every other byte, including those above 127, is compared as it
  // is.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// Hashes the lowered bytes, so words equal under equalsNoCase ("V1" and "v1") land in the same
// bucket, as unordered maps with NoCaseEqual require.
struct NoCaseHash {
  std::size_t operator()(std::string_view s) const {
    std::size_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return equalsNoCase(a, b); }
};

// Word bytes are ASCII letters, digits and '_'; the file pass uses them to find whole words such
// as ENDIF and @fast.
bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Words are shown at most this long in a message.
constexpr std::size_t kShownWord = 80;

// One argument of a message template: a text, a word (shortened when long) or
// a number. Numbers keep their digits inside the object.
class Arg {
 public:
  // An Arg only views text, so the viewed string must outlive the fill() call; numbers are
  // formatted into m_digits, so a temporary int is fine.
  Arg(std::string_view s) : m_text(s) {}
  Arg(const char* s) : m_text(s) {}
  Arg(long long n) : m_number(true) {
    // 24 bytes hold any long long in decimal, the longest with its sign being 20 characters.
    auto r = std::to_chars(m_digits, m_digits + sizeof m_digits, n);
    m_length = static_cast<std::size_t>(r.ptr - m_digits);
  }
  Arg(int n) : Arg(static_cast<long long>(n)) {}
  // A word is shortened by fill() even under %s or %d.
  static Arg word(std::string_view s) {
    Arg a(s);
    a.m_word = true;
    return a;
  }
  std::string_view text() const {
    return m_number ? std::string_view(m_digits, m_length) : m_text;
  }
  bool isWord() const { return m_word; }

 private:
  std::string_view m_text;
  char m_digits[24] = {};
  std::size_t m_length = 0;
  bool m_number = false;
  bool m_word = false;
};

// A message being built in a fixed buffer taken from the arena once.
class Message {
 public:
  // The buffer is taken once from the arena and never grows; text beyond the capacity is silently
  // dropped by add().
  Message(std::pmr::memory_resource* memory, std::size_t capacity)
      : m_buf(static_cast<char*>(memory->allocate(capacity, 1))), m_cap(capacity) {}

  Message& clear() {
    m_len = 0;
    return *this;
  }
  Message& add(std::string_view s) {
    // Only what fits is copied: with capacity 8 and 6 used, adding "abcd" appends "ab".
    const std::size_t n = std::min(s.size(), m_cap - m_len);
    if (n == 0) return *this; // an empty view may have no address at all
    std::memcpy(m_buf + m_len, s.data(), n);
    m_len += n;
    return *this;
  }
  Message& addWord(std::string_view s) {
    // Words over kShownWord keep their first 80 bytes followed by "...", 83 bytes in all.
    if (s.size() <= kShownWord) return add(s);
    return add(s.substr(0, kShownWord)).add("...");
  }
  // Appends `format` with each %s, %d and %L replaced by the next argument.
  Message& fill(std::string_view format, std::initializer_list<Arg> args) {
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '%' && i + 1 < format.size() &&
          (format[i + 1] == 's' || format[i + 1] == 'd' || format[i + 1] == 'L')) {
        if (next != args.end()) {
          if (format[i + 1] == 'L' || next->isWord())
            addWord(next->text());
          else
            add(next->text());
          ++next;
        }
        ++i;
        continue;
      }
      add(std::string_view(&c, 1));
    }
    return *this;
  }
  std::string_view view() const { return {m_buf, m_len}; }

 private:
  char* m_buf;
  std::size_t m_cap;
  std::size_t m_len = 0;
};

// ================================================================= findings

enum class Pass : std::uint8_t { File = 0, Compile = 1, Rules = 2, Usage = 3 };
// deliver() walks the per-pass lists in Pass order, so all File findings come before Compile ones,
// then Rules, then Usage, whenever each was emitted.
constexpr int kPasses = 4;
constexpr std::uint32_t kNoText = ~0u;

// The findings of a check, per pass, with every distinct text kept once (a
// broken script repeats the same few messages on thousands of lines).
class Findings {
 public:
  // The id map and the text vector both take their memory from the arena, as do the chunks.
  explicit Findings(std::pmr::memory_resource* memory)
      : m_memory(memory), m_ids(0, TextHash{}, std::equal_to<std::string_view>{}, memory),
        m_texts(memory) {}

  void add(Pass pass, int line, Kind kind, std::string_view message,
           std::optional<std::string_view> game) {
    // Both texts are interned before the record is stored, so the record holds only ids.
    Rec r{line, kind, intern(message), game ? intern(*game) : kNoText};
    auto& list = m_lists[static_cast<int>(pass)];
    // Records go into linked chunks of 1024 taken from the arena and never freed one by one; the
    // 1025th finding of a pass starts a second chunk.
    if (!list.tail || list.tail->count == Chunk::kSize) {
      auto* chunk = new (m_memory->allocate(sizeof(Chunk), alignof(Chunk))) Chunk;
      if (list.tail)
        list.tail->next = chunk;
      else
        list.head = chunk;
      list.tail = chunk;
    }
    list.tail->recs[list.tail->count++] = r;
  }

  // Within one pass findings come out in the order they were added.
  void deliver(const FindingSink& sink) const {
    for (const auto& list : m_lists)
      for (const Chunk* c = list.head; c; c = c->next)
        for (std::size_t i = 0; i < c->count; ++i) {
          const Rec& r = c->recs[i];
          std::optional<std::string_view> game;
          if (r.game != kNoText) game = m_texts[r.game];
          sink(r.line, r.kind, m_texts[r.message], game);
        }
  }

 private:
  struct Rec {
    std::int32_t line;
    Kind kind;
    std::uint32_t message;
    std::uint32_t game;
  };
  struct Chunk {
    static constexpr std::size_t kSize = 1024;
    Rec recs[kSize];
    std::size_t count = 0;
    Chunk* next = nullptr;
  };
  struct List {
    Chunk* head = nullptr;
    Chunk* tail = nullptr;
  };
  struct TextHash {
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::uint32_t intern(std::string_view text) {
    auto it = m_ids.find(text);
    if (it != m_ids.end()) return it->second;
    // The text is copied into the arena, so the key survives when the caller's buffer, often a
    // reused Message, is overwritten by the next finding.
    char* copy = static_cast<char*>(m_memory->allocate(text.size() + 1, 1));
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    const std::string_view kept(copy, text.size());
    // Ids are positions in m_texts, which deliver() indexes directly.
    const auto id = static_cast<std::uint32_t>(m_texts.size());
    m_texts.push_back(kept);
    m_ids.emplace(kept, id);
    return id;
  }

  std::pmr::memory_resource* m_memory;
  std::pmr::unordered_map<std::string_view, std::uint32_t, TextHash> m_ids;
  std::pmr::vector<std::string_view> m_texts;
  List m_lists[kPasses];
};

// ==================================================================== lines

// Calls fn(lineNumber, lineText) for each line as a text editor shows it: a
// line ends at CR LF, at CR or at LF.
template <typename Fn>
void forEachLine(std::string_view text, Fn&& fn) {
  int line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    fn(line++, text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) fn(line, text.substr(start));
}

// ================================================================ tokenizer

enum class TK : std::uint8_t {
  Word,
  Number,
  // Digits with a colon, e.g. "12:30".
  Time,
  Text, // from the opening quote up to (not including) the closing one
  // Carries the operator in Token::op.
  Op,
  Assign,
  LParen,
  RParen,
  Comma,
  LBracket,
  RBracket,
  // CR always; LF only in a file without any CR.
  LineEnd,
  End,
};

// begin and end are byte offsets into the tokenizer's text; op means something only for an Op
// token.
struct Token {
  TK kind = TK::End;
  Op op = Op::Plus;
  std::size_t begin = 0, end = 0;
  int line = 1;
};

// Bytes that end a word: the quote, brackets, comma, operator characters, backslash, blanks and
// control bytes, and DEL. Bytes above 127 belong to words.
bool isSeparatorByte(unsigned char c) {
  switch (c) {
  case '"':
  case '(':
  case ')':
  case ',':
  case '[':
  case ']':
  case '=':
  case '!':
  case '%':
  case '*':
  case '&':
  case '+':
  case '/':
  case '-':
  case '<':
  case '>':
  case '^':
  case '|':
  case '~':
  case '\\': return true;
  default: return c <= ' ' || c == 127;
  }
}

// The game's scanner. A line ends at CR (and, for a file without any CR, at
// LF: see the file pass); a backslash is skipped like a blank; "//" starts a
// comment up to the end of the line. Lines are counted as an editor counts
// them, so that findings point where the designer looks.
class Tokenizer {
 public:
  // lfEndsLines makes LF a line end, for a file the file pass found to use LF only.
  Tokenizer(std::string_view text, bool lfEndsLines) : m_text(text), m_lf(lfEndsLines) {}

  // One token of lookahead: peek() scans and caches, next() hands the cached token out first.
  Token next() {
    if (m_hasPeek) {
      m_hasPeek = false;
      return m_peek;
    }
    return scan();
  }
  const Token& peek() {
    if (!m_hasPeek) {
      m_peek = scan();
      m_hasPeek = true;
    }
    return m_peek;
  }
  // Drops the rest of the current line (not its end).
  void skipLine() {
    // A peeked line end or end of text is kept; any other peeked token is discarded and raw bytes
    // are skipped up to the line end, which the next scan returns as LineEnd, so the statement
    // machine still sees it.
    if (m_hasPeek) {
      if (m_peek.kind == TK::LineEnd || m_peek.kind == TK::End) return;
      m_hasPeek = false;
    }
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (c == '\r' || (m_lf && c == '\n')) return;
      // A lone LF inside a CR file does not end the game's line but still advances the editor line
      // count.
      if (c == '\n') ++m_line;
      ++m_pos;
    }
  }
  std::string_view text(const Token& t) const { return m_text.substr(t.begin, t.end - t.begin); }
  std::string_view source() const { return m_text; }
  std::string_view range(std::size_t begin, std::size_t end) const {
    return m_text.substr(begin, end - begin);
  }

 private:
  // The token ends at the current position, so call it after stepping past the token.
  Token make(TK kind, std::size_t begin, int line) {
    Token t;
    t.kind = kind;
    t.begin = begin;
    t.end = m_pos;
    t.line = line;
    return t;
  }

  Token scan() {
    const std::size_t n = m_text.size();
    for (;;) {
      if (m_pos >= n) {
        // A line end at the very end starts no further line.
        const bool ended = n > 0 && (m_text[n - 1] == '\r' || m_text[n - 1] == '\n');
        return make(TK::End, n, ended && m_line > 1 ? m_line - 1 : m_line);
      }
      const char c = m_text[m_pos];
      const auto u = static_cast<unsigned char>(c);
      // CR and CR LF give one LineEnd each and advance the line count once.
      if (c == '\r') {
        Token t = make(TK::LineEnd, m_pos, m_line);
        ++m_pos;
        if (m_pos < n && m_text[m_pos] == '\n') ++m_pos;
        ++m_line;
        return t;
      }
      if (c == '\n') {
        const int line = m_line++;
        ++m_pos;
        if (m_lf) return make(TK::LineEnd, m_pos - 1, line);
        continue;
      }
      // Blanks, control bytes, DEL and the backslash are skipped between tokens.
      if (u <= ' ' || u == 127 || c == '\\') {
        ++m_pos;
        continue;
      }
      // The comment runs to the line end, which is left for the next scan to return.
      if (c == '/' && m_pos + 1 < n && m_text[m_pos + 1] == '/') {
        while (m_pos < n && m_text[m_pos] != '\r' && !(m_lf && m_text[m_pos] == '\n')) {
          if (m_text[m_pos] == '\n') ++m_line;
          ++m_pos;
        }
        continue;
      }
      const std::size_t begin = m_pos;
      const int line = m_line;
      // A text token starts at its opening quote, so its text() begins with '"' and its length
      // without quotes is end - begin - 1; a text left open at the line end just ends there.
      if (c == '"') {
        ++m_pos;
        while (m_pos < n && m_text[m_pos] != '"' && m_text[m_pos] != '\r' &&
               !(m_lf && m_text[m_pos] == '\n')) {
          if (m_text[m_pos] == '\n') ++m_line;
          ++m_pos;
        }
        Token t = make(TK::Text, begin, line);
        if (m_pos < n && m_text[m_pos] == '"') ++m_pos;
        return t;
      }
      // Two-character operators are tried first so that "<=" is not read as '<' followed by '='.
      if (m_pos + 1 < n) {
        const char d = m_text[m_pos + 1];
        struct Two {
          char a, b;
          Op op;
        };
        static constexpr Two kTwo[] = {
            {'!', '=', Op::NotEqual},  {'&', '&', Op::AndAnd},       {'<', '=', Op::LessEqual},
            {'<', '>', Op::LessGreater}, {'=', '=', Op::Equal},      {'>', '=', Op::GreaterEqual},
            {'|', '|', Op::OrOr},      {'~', '=', Op::TildeEqual},
        };
        for (const Two& two : kTwo) {
          if (c == two.a && d == two.b) {
            m_pos += 2;
            Token t = make(TK::Op, begin, line);
            t.op = two.op;
            return t;
          }
        }
      }
      Op op;
      bool single = true;
      switch (c) {
      case '%': op = Op::Modulo; break;
      case '*': op = Op::Multiply; break;
      case '+': op = Op::Plus; break;
      case '/': op = Op::Divide; break;
      case '-': op = Op::Minus; break;
      case '<': op = Op::Less; break;
      case '>': op = Op::Greater; break;
      case '^': op = Op::Xor; break;
      default: single = false; op = Op::Plus; break;
      }
      if (single) {
        ++m_pos;
        Token t = make(TK::Op, begin, line);
        t.op = op;
        return t;
      }
      TK punct = TK::End;
      switch (c) {
      case '=': punct = TK::Assign; break;
      case '(': punct = TK::LParen; break;
      case ')': punct = TK::RParen; break;
      case ',': punct = TK::Comma; break;
      case '[': punct = TK::LBracket; break;
      case ']': punct = TK::RBracket; break;
      default: break;
      }
      if (punct != TK::End) {
        ++m_pos;
        return make(punct, begin, line);
      }
      if (c == '!' || c == '&' || c == '|' || c == '~') {
        // Half an operator: a word of its own that nothing knows.
        ++m_pos;
        return make(TK::Word, begin, line);
      }
      // A word runs to the next separator; one starting with a digit becomes a Number when made of
      // digits and dots ("12", "1.5") or a Time when it also has a colon ("12:30"), while "12ab"
      // stays a Word.
      ++m_pos;
      while (m_pos < n && !isSeparatorByte(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
      Token t = make(TK::Word, begin, line);
      if (c >= '0' && c <= '9') {
        bool digitsOnly = true, colon = false;
        for (std::size_t i = begin; i < m_pos; ++i) {
          const char k = m_text[i];
          if (k == ':')
            colon = true;
          else if (!(k >= '0' && k <= '9') && k != '.')
            digitsOnly = false;
        }
        if (digitsOnly) t.kind = colon ? TK::Time : TK::Number;
      }
      return t;
    }
  }

  std::string_view m_text;
  bool m_lf;
  std::size_t m_pos = 0;
  int m_line = 1;
  Token m_peek;
  bool m_hasPeek = false;
};

// atoi, held within 32 bits.
long long numberValue(std::string_view s) {
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = std::min<long long>(v * 10 + (s[i] - '0'), 2147483648ll);
  v = negative ? -v : v;
  return std::clamp<long long>(v, -2147483648ll, 2147483647ll);
}

// ================================================================= compiler

constexpr int kNumberedVariables = 512; // V0..V255, then G0..G255

// Allocated in the arena and never moved, so Blocks, VarInfos and findings can point at it for the
// whole run.
struct FileCtx {
  std::string_view text;
  std::string_view name;
  bool isRun = false;
  int runLine = 0;   // the RUN line in the script, for a run file
  int order = 0;     // 0 for the script, then each run file
  int ifCount = 0;   // IFs opened in this file
  std::bitset<kCommandCount> noted; // game notes already reported
};

// One entry of the block stack; `file` lets END close only blocks of the current file, and ifIndex
// 0 marks the first IF of a file for inFirstIf().
struct Block {
  enum class K : std::uint8_t { If, Do, Loop };
  K kind = K::If;
  bool cond = false; // an IF still reading its condition
  bool hasElse = false;
  int line = 0;
  int ifIndex = -1; // the IF's number in its file
  const FileCtx* file = nullptr;
};

// An expression being read: a condition, an assignment's value, a command's
// value between commas.
struct Expr {
  bool expectOperand = true;
  bool any = false;
  int depth = 0;
  bool hasLastOp = false;
  Op lastOp = Op::Plus;
  bool afterNot = false;
  int arithmetic = 0;
  bool pendingDivide = false;
  bool divisionNoted = false;
  std::uint32_t andLevels = 0, orLevels = 0;
  bool mixNoted = false;
  int tokens = 0;
  bool single = false; // exactly one plain token so far
  bool firstCompiled = false;
  Token first;
  std::size_t begin = 0, end = 0;
  void reset() { *this = Expr{}; }
};

// begin and end may reach past tok: a "-5" spans both tokens and a command's result spans its
// whole call.
struct Value {
  Token tok;
  std::size_t begin = 0, end = 0;
  bool single = true;   // one plain token (not a command's result or an expression)
  bool isVariable = false;
  bool compiled = false; // its compiled form is counted already
};

struct ArgRec {
  Value value;
  bool present = false;
};

// One open command on m_calls. Written with '(' it reads comma-separated expressions up to ')';
// otherwise values are taken one by one until the command's count. args keeps at most four;
// further values only raise `extra` and remember where the first one is. `crossed` records the
// first value read after a line break.
struct Call {
  int cmd = 0;
  bool explicitParens = false;
  Token name;
  std::size_t end = 0; // where its last value ends
  int given = 0;
  ArgRec args[4];
  int extra = 0;
  std::size_t extraBegin = 0, extraEnd = 0;
  bool sawComma = false;
  Expr arg;
  bool lineBreakPending = false;
  bool crossed = false;
  Token crossedTok;
  int crossedIndex = 0;
};

// Assign follows "x ="; Expr is a statement that starts with a value followed by an operator or
// '('.
enum class Mode : std::uint8_t { Statement, Assign, Expr };

// Keeps the first spelling, the first set and the first use, each with its file, for the usage
// pass.
struct VarInfo {
  std::string_view spelled;
  const FileCtx* spelledFile = nullptr;
  int setLine = 0, useLine = 0;
  const FileCtx* setFile = nullptr;
  const FileCtx* useFile = nullptr;
  bool declared = false, cheat = false, referenced = false;
  int declLine = 0;
  const FileCtx* declFile = nullptr;
};

// Keeps up to ten lines, skipping a repeat of the last one kept; total counts every add, so adding
// 4, 4, 7 keeps {4, 7} with total 3.
struct LineList {
  int lines[10] = {};
  int shown = 0;
  int total = 0;
  void add(int line) {
    ++total;
    if (shown < 10 && (shown == 0 || lines[shown - 1] != line)) lines[shown++] = line;
  }
};

// One finding for the same thing repeated: extra values per file and command, or a lone value per
// file and text; `order` keeps the order they were first met.
struct Aggregate {
  const FileCtx* file = nullptr;
  int cmd = 0;
  std::string_view example;
  int firstLine = 0;
  int order = 0;
  bool harmless = false; // a number alone
  LineList lines;
};

// What one run file added to the compile buffer, number space and string space, replayed when it
// is RUN again.
struct RunCost {
  std::size_t cost = 0;
  int numbers = 0;
  std::size_t strings = 0;
};

class Compiler {
 public:
  // Every container takes the arena; the default member initialisers of m_tail, m_head and m_list
  // use m_memory, which is declared before them.
  Compiler(const EngineInput& input, std::pmr::memory_resource* memory)
      : m_input(input), m_memory(memory), m_findings(memory), m_msg(memory, 8192),
        m_prefixed(memory, 8192), m_blocks(memory), m_calls(memory), m_vars(memory),
        m_declared(0, NoCaseHash{}, NoCaseEqual{}, memory),
        m_ifNames(0, NoCaseHash{}, NoCaseEqual{}, memory), m_resets(memory),
        m_extras(memory), m_alone(0, AloneHash{}, AloneEqual{}, memory),
        m_runCache(0, NoCaseHash{}, NoCaseEqual{}, memory), m_suggestions(memory),
        m_files(memory) {
    // The 512 numbered slots exist from the start, so resolve() can hand out their indexes without
    // growing the vector.
    m_vars.resize(kNumberedVariables);
  }

  // The file pass comes first because it decides whether LF ends lines; an empty script gets only
  // its empty-file note.
  void run() {
    const std::string_view text = m_input.text;
    FileCtx& main = newFile(text, m_input.fileName, false, 0);
    const bool lfOnly = filePass(main, true);
    if (text.empty()) return;
    compileFile(main, lfOnly);
    finishRules();
    usagePass();
  }

  const Findings& findings() const { return m_findings; }

 private:
  // ------------------------------------------------------------ findings
  void emit(Pass pass, const FileCtx* file, int line, Kind kind, std::string_view message,
            std::optional<std::string_view> game = std::nullopt) {
    if (file && file->isRun) {
      m_prefixed.clear().fill("%s line %d: ", {Arg::word(file->name), line}).add(message);
      m_findings.add(pass, file->runLine, kind, m_prefixed.view(), game);
      return;
    }
    m_findings.add(pass, line, kind, message, game);
  }
  void rule(int line, Kind kind, std::string_view message) {
    emit(Pass::Rules, m_file, line, kind, message);
  }
  // A compile error: the checker's explanation (the game's text when it has none).
  void compileError(int line, std::string_view game, std::string_view explanation = {}) {
    // explanationOf gives the checker's text for a game message; where it has none the game's text
    // becomes the message.
    if (explanation.empty()) explanation = explanationOf(game);
    emit(Pass::Compile, m_file, line, Kind::Error, explanation.empty() ? game : explanation,
         game);
  }
  // An error after which the game drops the rest of the line.
  void fatal(int line, std::string_view game, std::string_view explanation = {}) {
    compileError(line, game, explanation);
    // compileFile sees m_skip after this token and calls recover(), which drops the rest of the
    // line.
    m_skip = true;
  }
  void unexpectedOp(int line, Op op) {
    Message& m = scratchGame();
    m.clear().add("Unexpected ").add(operatorText(op));
    fatal(line, m.view());
  }
  void unexpectedKeyword(int line, Keyword k) {
    Message& m = scratchGame();
    m.clear().add("Unexpected ").add(keywordName(k));
    fatal(line, m.view());
  }
  // The game's own text is built here, the explanation in m_msg.
  Message& scratchGame() {
    // Built once on first need with 512 bytes and reused; each new game text overwrites the last,
    // which is fine because Findings interns a copy.
    if (!m_game) m_game = new (m_memory->allocate(sizeof(Message), alignof(Message)))
        Message(m_memory, 512);
    return *m_game;
  }

  // An unknown word: the game skips the word and reads on.
  void unknownWord(const Token& t) {
    // The game's text reads "Unknown 'word'"; the explanation adds a did-you-mean tail when a
    // command name is close enough.
    const std::string_view word = text(t);
    Message& game = scratchGame();
    game.clear().add("Unknown '").addWord(word).add("'");
    const int best = suggestion(word);
    m_msg.clear();
    if (best >= 0) {
      m_tail.clear().fill(msg::kDidYouMean, {suggestionNames()[static_cast<std::size_t>(best)]});
      m_msg.fill(msg::kUnknownWord, {Arg::word(word), m_tail.view()});
    } else {
      m_msg.fill(msg::kUnknownWord, {Arg::word(word), ""});
    }
    compileError(t.line, game.view(), m_msg.view());
  }

  int suggestion(std::string_view word) {
    // Only words of up to 25 characters can reach 0.75 against names of 15.
    if (word.size() > 25) return -1;
    char buf[32];
    // word is at most 25 bytes here, so the lowered key fits in buf.
    for (std::size_t i = 0; i < word.size(); ++i) buf[i] = lowerAscii(word[i]);
    const std::string_view key(buf, word.size());
    // Results are cached by lowered word, so a misspelling repeated on many lines is compared
    // against the names once.
    auto it = m_suggestions.find(key);
    if (it != m_suggestions.end()) return it->second;
    const int best = closestName(word);
    // The cache stops growing at 100000 words, after which new words are compared each time.
    if (m_suggestions.size() < 100000) {
      char* copy = static_cast<char*>(m_memory->allocate(key.size() + 1, 1));
      std::memcpy(copy, key.data(), key.size());
      m_suggestions.emplace(std::string_view(copy, key.size()), best);
    }
    return best;
  }

  // ------------------------------------------------------------ files
  FileCtx& newFile(std::string_view text, std::string_view name, bool isRun, int runLine) {
    // order is the index in m_files: 0 for the script, then run files in the order they are first
    // read.
    auto* f = new (m_memory->allocate(sizeof(FileCtx), alignof(FileCtx))) FileCtx;
    f->text = text;
    f->name = name;
    f->isRun = isRun;
    f->runLine = runLine;
    f->order = static_cast<int>(m_files.size());
    m_files.push_back(f);
    return *f;
  }

  std::string_view text(const Token& t) const { return m_tk->text(t); }

  // ------------------------------------------------------------ file pass
  // Returns true when the file ends its lines with LF only.
  bool filePass(const FileCtx& file, bool withDirectives) {
    // An empty text gets a note and counts as not LF-only.
    const std::string_view text = file.text;
    const FileCtx* f = &file;
    if (text.empty()) {
      emit(Pass::File, f, 1, Kind::Note, msg::kEmptyFile);
      return false;
    }
    // "a\nb\n" gives no CR and two lone LFs, an error; "a\r\nb\n" gives one CR and one lone LF, a
    // warning counting 1.
    std::size_t crs = 0, loneLfs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r')
        ++crs;
      else if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
        ++loneLfs;
    }
    const bool lfOnly = crs == 0 && loneLfs > 0;
    if (lfOnly) {
      emit(Pass::File, f, 1, Kind::Error, msg::kUnixLineEnds);
    } else if (loneLfs > 0) {
      m_msg.clear().fill(msg::kSomeLfLines, {static_cast<long long>(loneLfs)});
      emit(Pass::File, f, 1, Kind::Warning, m_msg.view());
    }

    forEachLine(text, [&](int line, std::string_view s) { backslashCheck(f, line, s); });
    // @fast directives are checked only in the script; run files pass withDirectives false.
    if (withDirectives) fastDirectives(file);
    return lfOnly;
  }

  // Looks for the first "\\" pair outside quotes and before "//", then for an ENDIF or END word
  // later on the line to name in the message.
  void backslashCheck(const FileCtx* f, int line, std::string_view s) {
    bool quoted = false;
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i] == '"') quoted = !quoted;
      if (quoted) continue;
      if (s[i] == '/' && s[i + 1] == '/') break;
      if (s[i] == '\\' && s[i + 1] == '\\') {
        at = i;
        break;
      }
    }
    if (at == std::string_view::npos) return;
    // A word after it that the compiler reads as the end of the block.
    std::string_view endWord;
    for (std::size_t i = at + 2; i < s.size() && endWord.empty();) {
      if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
      if (!isWordByte(s[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < s.size() && isWordByte(s[j])) ++j;
      const std::string_view w = s.substr(i, j - i);
      if (equalsNoCase(w, "ENDIF") || equalsNoCase(w, "END")) endWord = w;
      i = j;
    }
    m_tail.clear();
    if (!endWord.empty()) m_tail.fill(msg::kBackslashesEndIfTail, {Arg::word(endWord)});
    m_msg.clear().fill(msg::kBackslashes, {m_tail.view()});
    emit(Pass::File, f, line, Kind::Error, m_msg.view());
  }

  // Matches case-insensitively and needs a non-word byte after the name, so "@fast 4" matches and
  // "@fastx" does not.
  static bool directiveAt(std::string_view s, std::size_t i, std::string_view name) {
    if (!startsWithNoCase(s.substr(i), name)) return false;
    const std::size_t after = i + name.size();
    return after >= s.size() || !isWordByte(s[after]);
  }
  static bool mentionsDirective(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] == '@' && (directiveAt(s, i, "@fast") || directiveAt(s, i, "@endfast")))
        return true;
    return false;
  }

  // Walks editor lines: "// @fast N" opens a block, "// @endfast" closes it. It tracks the open
  // block's line, the first @fast, the distinct numbers and where a second number first appeared.
  void fastDirectives(const FileCtx& file) {
    const FileCtx* f = &file;
    int openLine = 0, firstLine = 0, mixedLine = 0;
    int firstN = -1;
    std::pmr::vector<int> numbers(m_memory);
    forEachLine(file.text, [&](int line, std::string_view s) {
      std::size_t i = 0;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
      // A directive counts only as the first thing in a "//" comment that starts the line after
      // blanks.
      const bool comment = i + 1 < s.size() && s[i] == '/' && s[i + 1] == '/';
      bool fast = false, endFast = false;
      std::size_t after = 0;
      if (comment) {
        std::size_t j = i + 2;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        if (directiveAt(s, j, "@fast")) {
          fast = true;
          // after points just past the five characters of "@fast".
          after = j + 5;
        } else if (directiveAt(s, j, "@endfast")) {
          endFast = true;
        }
      }
      // Any other line mentioning a directive is warned about; a RUN starting a line while a block
      // is open is an error.
      if (!fast && !endFast) {
        if (mentionsDirective(s)) emit(Pass::File, f, line, Kind::Warning, msg::kFastNotOwnLine);
        if (openLine && !comment && directiveAt(s, i, "RUN"))
          emit(Pass::File, f, line, Kind::Error, msg::kRunInFast);
        return;
      }
      if (endFast) {
        if (!openLine)
          emit(Pass::File, f, line, Kind::Error, msg::kEndFastAlone);
        else
          openLine = 0;
        return;
      }
      // A nested @fast is reported and the outer block stays open.
      if (openLine) {
        m_msg.clear().fill(msg::kFastInsideFast, {openLine});
        emit(Pass::File, f, line, Kind::Error, m_msg.view());
        return;
      }
      while (after < s.size() && (s[after] == ' ' || s[after] == '\t')) ++after;
      std::size_t end = after;
      while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
      // The block counts as open even when its number is missing or bad, so the matching @endfast
      // is still accepted.
      openLine = line;
      if (!firstLine) firstLine = line;
      if (end == after) {
        emit(Pass::File, f, line, Kind::Error, msg::kFastNoNumber);
        return;
      }
      const long long n = numberValue(s.substr(after, end - after));
      // Valid numbers are 2 to 16: "@fast 1" and "@fast 20" are errors.
      if (n < 2 || n > 16) {
        m_msg.clear().fill(msg::kFastBadNumber, {Arg::word(s.substr(after, end - after))});
        emit(Pass::File, f, line, Kind::Error, m_msg.view());
        return;
      }
      if (firstN < 0) firstN = static_cast<int>(n);
      // Distinct numbers are kept in first-seen order; 4, 4, 8 gives {4, 8} with mixedLine on the
      // 8.
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) {
        if (!numbers.empty() && !mixedLine) mixedLine = line;
        numbers.push_back(static_cast<int>(n));
      }
    });
    // A block left open is reported at its @fast line.
    if (openLine) emit(Pass::File, f, openLine, Kind::Error, msg::kFastNotClosed);
    if (numbers.size() > 1) {
      m_tail.clear();
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        // The list reads "4 and 8" for two numbers and "4, 8 and 2" for three.
        if (k > 0) m_tail.add(k + 1 == numbers.size() ? " and " : ", ");
        m_tail.fill("%d", {numbers[k]});
      }
      m_msg.clear().fill(msg::kFastMixedNumbers, {m_tail.view()});
      emit(Pass::File, f, mixedLine, Kind::Error, m_msg.view());
    }
    // Without any @fast line none of the notes below apply.
    if (!firstLine) return;
    if (equalsNoCase(file.name, "game.wac") || equalsNoCase(file.name, "server.wac")) {
      m_msg.clear().fill(msg::kFastInSharedScript, {Arg::word(file.name)});
      emit(Pass::File, f, firstLine, Kind::Warning, m_msg.view());
    }
    emit(Pass::File, f, firstLine, Kind::Note, msg::kFastNeedsDll);
    if (firstN > 0) {
      m_msg.clear().fill(msg::kFastSteps, {firstN, firstN, firstN});
      emit(Pass::File, f, firstLine, Kind::Note, m_msg.view());
    }
  }

  // ------------------------------------------------------------ compile pass
  void compileFile(FileCtx& file, bool lfOnly) {
    // m_tk and m_file are saved and restored so runFile() can compile a run file in the middle of
    // the script and come back to the script's tokenizer.
    Tokenizer tk(file.text, lfOnly);
    Tokenizer* savedTk = m_tk;
    FileCtx* savedFile = m_file;
    m_tk = &tk;
    m_file = &file;
    const std::size_t blocksBefore = m_blocks.size();
    for (;;) {
      const Token t = tk.next();
      if (t.kind == TK::End) {
        endOfFile(t);
        break;
      }
      feed(t);
      // After a buffer overflow nothing more is read, not even the end of the file.
      if (m_stopped) break;
      if (m_skip) recover(t);
    }
    // After a stop, unclosed blocks are not reported.
    if (!m_stopped) {
      // Blocks this file opened and never closed.
      for (std::size_t i = blocksBefore; i < m_blocks.size(); ++i)
        compileError(m_blocks[i].line, "Missing END");
    }
    // Blocks this file opened are dropped, so none stays open for the caller.
    m_blocks.resize(std::min(m_blocks.size(), blocksBefore));
    m_skip = false;
    // The caller resumes with no open call, statement mode and no pending skip.
    m_calls.clear();
    m_mode = Mode::Statement;
    m_tk = savedTk;
    m_file = savedFile;
  }

  // The rest of the line is dropped unless the failing token was the line end itself; open calls,
  // the expression, the condition and the parenthesis depth are dropped too, while open blocks
  // stay, so an IF whose condition failed still reads its condition.
  void recover(const Token& at) {
    if (at.kind != TK::LineEnd) m_tk->skipLine();
    m_calls.clear();
    m_mode = Mode::Statement;
    m_cond.reset();
    m_parenDepth = 0;
    m_skip = false;
  }

  void endOfFile(const Token& t) {
    // Open calls without '(' close as at a line end; one with '(' is fatal at its name's line.
    while (!m_calls.empty() && !m_skip && !m_stopped) {
      if (m_calls.back().explicitParens) {
        fatal(m_calls.back().name.line, "Open Paren");
        break;
      }
      finishCall();
    }
    if (!m_skip && !m_stopped) {
      if (m_mode == Mode::Assign)
        endAssign(t);
      else if (m_mode == Mode::Expr)
        endStandalone(t);
    }
    m_calls.clear();
  }

  // One total for the script and every run file; the first overflow is reported once and m_stopped
  // then makes feed() ignore all further tokens.
  bool addCost(std::size_t bytes, int line) {
    if (m_stopped) return false;
    m_cost += bytes;
    if (m_cost <= kCompileBufferBytes) return true;
    compileError(line, "Over Compile Buffersize");
    m_stopped = true;
    m_skip = true;
    return false;
  }
  bool addNumber(int line) {
    if (++m_numbers > kMaxNumbers) {
      fatal(line, "Out of num space");
      return false;
    }
    return true;
  }
  // A string costs its length plus one byte: "abc" adds 4.
  bool addString(std::size_t length, int line) {
    m_strings += length + 1;
    if (m_strings > kStringSpaceBytes) {
      fatal(line, "Out of string space");
      return false;
    }
    return true;
  }
  // The compiled form of one plain value.
  bool compileValue(const Token& t) {
    // Every plain value costs 2 bytes; numbers and times also take number space, texts string
    // space for their length without the opening quote.
    if (!addCost(2, t.line)) return false;
    if (t.kind == TK::Number || t.kind == TK::Time) return addNumber(t.line);
    if (t.kind == TK::Text) return addString(t.end - t.begin - 1, t.line);
    return true;
  }

  bool inCondition() const {
    // The innermost block is an IF that has not yet met THEN, ENTER or LEAVE.
    return !m_blocks.empty() && m_blocks.back().kind == Block::K::If && m_blocks.back().cond;
  }
  bool inLoop() const {
    for (const Block& b : m_blocks)
      if (b.kind == Block::K::Loop) return true;
    return false;
  }
  bool inFirstIf() const {
    // True inside the first IF of the current file, however deeply nested.
    for (const Block& b : m_blocks)
      if (b.kind == Block::K::If && b.ifIndex == 0 && b.file == m_file) return true;
    return false;
  }

  void feed(const Token& t) {
    // Open calls come first, then an assignment or standalone expression, then an IF condition;
    // only then is the token a new statement.
    if (m_skip || m_stopped) return;
    if (!m_calls.empty()) return feedCall(t);
    switch (m_mode) {
    case Mode::Assign: return feedAssign(t);
    case Mode::Expr: return feedStandalone(t);
    case Mode::Statement: break;
    }
    if (inCondition()) return feedCondition(t);
    feedStatement(t);
  }

  // --- words
  enum class WordKind : std::uint8_t {
    Keyword,
    Command,
    Variable,
    TooBig,
    NamedValue,
    Group,
    Unknown
  };
  struct Resolved {
    WordKind kind = WordKind::Unknown;
    int index = 0;
    char letter = 0; // V or G for TooBig
  };
  // Table words win, then numbered variables, then declared names: "V3" is 3, "G3" is 259 and
  // "V300" is TooBig with letter 'V'.
  Resolved resolve(std::string_view w) const {
    const WordInfo info = lookupWord(w);
    switch (info.kind) {
    case WordInfo::Kind::Keyword: return {WordKind::Keyword, info.index};
    case WordInfo::Kind::Command: return {WordKind::Command, info.index};
    case WordInfo::Kind::NamedValue: return {WordKind::NamedValue, info.index};
    case WordInfo::Kind::Group: return {WordKind::Group, info.index};
    case WordInfo::Kind::None: break;
    }
    if (auto nv = numberedVariable(w)) {
      if (nv->number > 255) return {WordKind::TooBig, 0, nv->letter};
      return {WordKind::Variable, static_cast<int>(nv->number) + (nv->letter == 'G' ? 256 : 0)};
    }
    auto it = m_declared.find(w);
    if (it != m_declared.end()) return {WordKind::Variable, it->second};
    return {};
  }
  void tooBig(const Token& t, char letter) {
    compileError(t.line, letter == 'V' ? "V# too big" : "G# too big");
  }

  void reference(int var, const Token& t) {
    VarInfo& v = m_vars[static_cast<std::size_t>(var)];
    // The first spelling met is the one messages show.
    if (v.spelled.empty()) {
      v.spelled = text(t);
      v.spelledFile = m_file;
    }
    v.referenced = true;
  }
  void markUse(int var, const Token& t) {
    reference(var, t);
    VarInfo& v = m_vars[static_cast<std::size_t>(var)];
    // Only the first use is kept, for the usage pass and its sort order.
    if (!v.useLine) {
      v.useLine = t.line;
      v.useFile = m_file;
    }
  }
  void markSet(int var, const Token& t) {
    reference(var, t);
    VarInfo& v = m_vars[static_cast<std::size_t>(var)];
    if (!v.setLine) {
      v.setLine = t.line;
      v.setFile = m_file;
    }
  }

  // --- expressions
  void exprOperand(Expr& e, const Value& v) {
    if (!e.any) {
      e.first = v.tok;
      e.begin = v.begin;
      e.single = v.single;
      e.firstCompiled = v.compiled;
    } else {
      e.single = false;
    }
    e.end = v.end;
    e.any = true;
    ++e.tokens;
    // A variable right after a division is warned about once per expression; any operand clears
    // the pending division.
    if (e.pendingDivide && v.isVariable && !e.divisionNoted) {
      e.divisionNoted = true;
      rule(v.tok.line, Kind::Warning, msg::kDivideByVariable);
    }
    e.pendingDivide = false;
    e.expectOperand = false;
    e.afterNot = false;
    e.hasLastOp = false;
  }

  // Reads one operand token of an expression (a command starts a call whose
  // result becomes the operand when it is complete).
  void readOperand(Expr& e, const Token& t) {
    // Marked compiled because compileValue runs below before the operand is recorded.
    Value v{t, t.begin, t.end, true, false, true};
    switch (t.kind) {
    case TK::Number:
    case TK::Time:
      if (!compileValue(t)) return;
      break;
    case TK::Text:
      if (!compileValue(t)) return;
      // In a command's value the command's kind decides; elsewhere a text is no value.
      if (&e == &m_cond || &e == &m_expr) compileError(t.line, "Wrong Parameter");
      break;
    case TK::Op: { // a minus sign before a number
      const Token number = m_tk->next();
      v.end = number.end;
      if (!compileValue(number)) return;
      break;
    }
    case TK::Word: {
      const Resolved r = resolve(text(t));
      switch (r.kind) {
      // The call's result becomes this operand through finishCall() once the call is complete.
      case WordKind::Command: startCall(t); return;
      case WordKind::Variable:
        markUse(r.index, t);
        v.isVariable = true;
        break;
      // A too-big number is reported but still compiled as a value.
      case WordKind::TooBig: tooBig(t, r.letter); break;
      case WordKind::NamedValue:
      case WordKind::Group: break;
      case WordKind::Keyword:
      // No operand is recorded, so the expression still expects one.
      case WordKind::Unknown: unknownWord(t); return;
      }
      if (!compileValue(t)) return;
      break;
    }
    default: return;
    }
    exprOperand(e, v);
  }

  bool minusNumberAhead() {
    // A '-' counts as a sign only when a number or time follows it.
    const Token& p = m_tk->peek();
    return p.kind == TK::Number || p.kind == TK::Time;
  }

  // One bit per parenthesis depth, capped at 31: "a AND b OR c" mixes at one depth and gets the
  // note, "a AND (b OR c)" does not; exprOpen clears the bits of the depth it enters.
  void noteLevel(Expr& e, Op op, int line) {
    const std::uint32_t bit = 1u << std::min(e.depth, 31);
    if (isAndLike(op)) e.andLevels |= bit;
    if (isOrLike(op)) e.orLevels |= bit;
    if ((e.andLevels & e.orLevels & bit) && !e.mixNoted) {
      e.mixNoted = true;
      rule(line, Kind::Note, msg::kAndOrMix);
    }
  }

  void exprBinary(Expr& e, Op op, const Token& t) {
    if (e.expectOperand) return unexpectedOp(t.line, op);
    // Every operator costs 1 byte.
    if (!addCost(1, t.line)) return;
    e.expectOperand = true;
    e.hasLastOp = true;
    e.lastOp = op;
    if (isArithmetic(op)) ++e.arithmetic;
    if (isDivision(op)) e.pendingDivide = true;
    noteLevel(e, op, t.line);
  }
  void exprOp(Expr& e, const Token& t) {
    // In operand position "-5" is a negative value; any other operator there is unexpected.
    if (e.expectOperand) {
      if (t.op == Op::Minus && minusNumberAhead()) return readOperand(e, t);
      return unexpectedOp(t.line, t.op);
    }
    exprBinary(e, t.op, t);
  }
  void exprNot(Expr& e, const Token& t) {
    // NOT is allowed only where an operand may start.
    if (!e.expectOperand) return fatal(t.line, "Unexpected NOT");
    if (!addCost(1, t.line)) return;
    e.afterNot = true;
  }
  void exprOpen(Expr& e, const Token& t) {
    if (!e.expectOperand) e.expectOperand = true; // a second term right after the first
    // m_parenDepth counts parentheses across open calls and expressions together against
    // kMaxParenDepth.
    if (++m_parenDepth > kMaxParenDepth) return fatal(t.line, "Paren nesting too deep");
    if (!addCost(1, t.line)) return;
    ++e.depth;
    const std::uint32_t bit = 1u << std::min(e.depth, 31);
    e.andLevels &= ~bit;
    e.orLevels &= ~bit;
    e.single = false;
  }
  void exprClose(Expr& e, const Token& t) {
    // "(a +)" reports the dangling '+'; "(NOT)" reports the NOT.
    if (e.depth == 0) return fatal(t.line, "Unexpected )");
    if (e.expectOperand && e.hasLastOp) return unexpectedOp(t.line, e.lastOp);
    if (e.afterNot) return fatal(t.line, "Unexpected NOT");
    if (!addCost(1, t.line)) return;
    --e.depth;
    if (m_parenDepth > 0) --m_parenDepth;
    e.expectOperand = false;
    e.hasLastOp = false;
    e.end = t.end;
  }
  // A token that continues an expression as an operator, a bracket or NOT.
  bool exprContinues(const Expr& e, const Token& t) const {
    // AND and OR always continue; a value, a word or '(' continues only where an operand is
    // expected, so "V1 = 1 V2" ends the assignment at V2.
    if (t.kind == TK::Op || t.kind == TK::RParen) return true;
    if (t.kind == TK::LParen) return e.expectOperand;
    if (t.kind == TK::Word) {
      const WordInfo info = lookupWord(text(t));
      if (info.kind == WordInfo::Kind::Keyword) {
        const auto k = static_cast<Keyword>(info.index);
        return k == Keyword::And || k == Keyword::Or || (k == Keyword::Not && e.expectOperand);
      }
      return e.expectOperand;
    }
    if (t.kind == TK::Number || t.kind == TK::Time || t.kind == TK::Text) return e.expectOperand;
    return false;
  }
  // Feeds one token that continues `e` (see exprContinues).
  void exprToken(Expr& e, const Token& t) {
    switch (t.kind) {
    case TK::Op: return exprOp(e, t);
    case TK::LParen: return exprOpen(e, t);
    case TK::RParen: return exprClose(e, t);
    case TK::Word: {
      const WordInfo info = lookupWord(text(t));
      if (info.kind == WordInfo::Kind::Keyword) {
        const auto k = static_cast<Keyword>(info.index);
        if (k == Keyword::Not) return exprNot(e, t);
        return exprBinary(e, k == Keyword::And ? Op::And : Op::Or, t);
      }
      return readOperand(e, t);
    }
    default: return readOperand(e, t);
    }
  }

  // --- statements
  void feedStatement(const Token& t) {
    switch (t.kind) {
    case TK::LineEnd: return;
    case TK::Word: return statementWord(t);
    case TK::Number:
    case TK::Time: {
      const Token& next = m_tk->peek();
      if (next.kind == TK::Assign) return fatal(t.line, "Unexpected =");
      if (next.kind == TK::Op || next.kind == TK::LParen) return startStandalone(t);
      if (!compileValue(t)) return;
      alone(t, text(t));
      return;
    }
    case TK::Text: {
      const std::string_view s = text(t);
      Message& game = scratchGame();
      game.clear().add("Unknown '").addWord(s).add("'");
      // A text at the start of a statement is fatal; the explanation shows the text three times.
      m_msg.clear().fill(msg::kTextOnItsOwn, {Arg::word(s), Arg::word(s), Arg::word(s)});
      return fatal(t.line, game.view(), m_msg.view());
    }
    case TK::Op:
      if (t.op == Op::Minus && minusNumberAhead()) {
        const Token number = m_tk->next();
        const Token& next = m_tk->peek();
        // "-5 + x" becomes a standalone expression; "-5" alone is a lone value spanning both
        // tokens.
        if (next.kind == TK::Op || next.kind == TK::LParen) {
          m_mode = Mode::Expr;
          m_expr.reset();
          if (!compileValue(number)) return;
          exprOperand(m_expr, Value{t, t.begin, number.end, true, false});
          return;
        }
        if (!compileValue(number)) return;
        alone(t, m_tk->range(t.begin, number.end));
        return;
      }
      return unexpectedOp(t.line, t.op);
    case TK::Assign: return fatal(t.line, "Unexpected =");
    case TK::LParen:
      m_mode = Mode::Expr;
      m_expr.reset();
      return exprOpen(m_expr, t);
    case TK::RParen: return fatal(t.line, "Unexpected )");
    // Commas between statements are ignored.
    case TK::Comma: return;
    case TK::LBracket: return fatal(t.line, "[ifname] without IF");
    case TK::RBracket: return unknownWord(t);
    default: return;
    }
  }

  void statementWord(const Token& t) {
    const std::string_view w = text(t);
    const Resolved r = resolve(w);
    switch (r.kind) {
    case WordKind::Keyword: return keywordStatement(t, static_cast<Keyword>(r.index));
    case WordKind::Command: return startCall(t);
    case WordKind::Unknown:
      // An unknown word followed by '=' is reported as not being a variable rather than as
      // unknown.
      if (m_tk->peek().kind == TK::Assign) {
        Message& game = scratchGame();
        game.clear().add("Unknown '").addWord(w).add("'");
        m_msg.clear().fill(msg::kNotAVariable, {"Assignment", Arg::word(w), Arg::word(w)});
        return fatal(t.line, game.view(), m_msg.view());
      }
      return unknownWord(t);
    default: break;
    }
    // A too-big variable is reported and then handled like a variable, so "V300 = 1" still reads
    // its value.
    if (r.kind == WordKind::TooBig) tooBig(t, r.letter);
    const Token& next = m_tk->peek();
    if (next.kind == TK::Assign) {
      // A group cannot be assigned to.
      if (r.kind == WordKind::Group) return fatal(next.line, "Unexpected =");
      m_tk->next();
      return startAssign(t, r);
    }
    // A named value followed by '(' is warned about as if used as a command, wind with its own
    // message, and then read as an expression.
    if (r.kind == WordKind::NamedValue && next.kind == TK::LParen) {
      rule(t.line, Kind::Warning,
           r.index == kWindValue
               ? msg::kWindCommand
               : m_msg.clear().fill(msg::kValueAsCommand, {Arg::word(w), Arg::word(w), Arg::word(w)})
                     .view());
      return startStandalone(t);
    }
    if (next.kind == TK::Op || next.kind == TK::LParen) return startStandalone(t);
    if (!compileValue(t)) return;
    alone(t, w);
  }

  void startStandalone(const Token& t) {
    m_mode = Mode::Expr;
    m_expr.reset();
    readOperand(m_expr, t);
  }

  // A token that does not continue the expression ends it and is fed again as a new statement,
  // unless ending failed.
  void feedStandalone(const Token& t) {
    if (exprContinues(m_expr, t)) return exprToken(m_expr, t);
    endStandalone(t);
    if (m_skip) return;
    m_mode = Mode::Statement;
    feed(t);
  }
  void endStandalone(const Token& t) {
    if (m_expr.expectOperand && m_expr.hasLastOp) return unexpectedOp(t.line, m_expr.lastOp);
    if (m_expr.depth > 0) return fatal(t.line, "Open Paren");
    m_mode = Mode::Statement;
  }

  void startAssign(const Token& target, const Resolved& r) {
    // An assignment costs 3 bytes before its value.
    if (!addCost(3, target.line)) return;
    if (r.kind == WordKind::Variable) markSet(r.index, target);
    m_mode = Mode::Assign;
    m_expr.reset();
    m_assignLine = target.line;
  }
  void feedAssign(const Token& t) {
    // A second '=' is fatal: "V1 = V2 = 3".
    if (t.kind == TK::Assign) return fatal(t.line, "Unexpected =");
    if (exprContinues(m_expr, t)) return exprToken(m_expr, t);
    endAssign(t);
    if (m_skip) return;
    // A line end or comma ends the assignment and is used up; any other token starts the next
    // statement on the same line, e.g. "V1 = 2 V2 = 3".
    if (t.kind != TK::LineEnd && t.kind != TK::Comma) feed(t);
  }
  void endAssign(const Token& t) {
    m_mode = Mode::Statement;
    // "V1 =" with nothing after it is reported at the assignment's line.
    if (!m_expr.any && !m_expr.hasLastOp && m_expr.depth == 0)
      return fatal(m_assignLine, "Variable not set");
    if (m_expr.expectOperand && m_expr.hasLastOp) return unexpectedOp(t.line, m_expr.lastOp);
    if (m_expr.depth > 0) return fatal(t.line, "Open Paren");
    // Two or more arithmetic operators warn, e.g. "V1 = V2 + 1 * 3".
    if (m_expr.arithmetic >= 2) rule(m_assignLine, Kind::Warning, msg::kArithmetic);
  }

  // A word or value standing alone: nothing happens.
  void alone(const Token& t, std::string_view shown) {
    // Keyed by file and the text as written, so "5" on ten lines gives one finding listing the
    // lines; numbers and "-n" are marked harmless.
    auto [it, fresh] = m_alone.try_emplace(AloneKey{m_file, shown});
    Aggregate& a = it->second;
    if (fresh) {
      a.file = m_file;
      a.example = shown;
      a.firstLine = t.line;
      a.order = m_aggregateOrder++;
      a.harmless = t.kind == TK::Number || t.kind == TK::Op;
    }
    a.lines.add(t.line);
  }

  void keywordStatement(const Token& t, Keyword k) {
    switch (k) {
    case Keyword::If: return startIf(t);
    case Keyword::Then: return fatal(t.line, "THEN without IF");
    case Keyword::Enter: return fatal(t.line, "ENTER without IF");
    case Keyword::Leave: return fatal(t.line, "LEAVE without IF");
    case Keyword::Else: {
      // ELSE belongs to the innermost block only when it is an IF without an ELSE yet.
      if (m_blocks.empty() || m_blocks.back().kind != Block::K::If || m_blocks.back().hasElse)
        return fatal(t.line, "ELSE without THEN/ENTER/LEAVE");
      if (!addCost(3, t.line)) return;
      m_blocks.back().hasElse = true;
      const Token& next = m_tk->peek();
      // "ELSE IF" written as two words is warned about.
      if (next.kind == TK::Word && equalsNoCase(m_tk->text(next), "IF"))
        rule(t.line, Kind::Warning, msg::kElseIfTwoWords);
      return;
    }
    case Keyword::ElseIf:
      if (m_blocks.empty() || m_blocks.back().kind != Block::K::If || m_blocks.back().hasElse)
        return fatal(t.line, "ELSEIF without THEN/ENTER/LEAVE");
      if (!addCost(3, t.line)) return;
      // ELSEIF sets the same IF block reading a condition again.
      m_blocks.back().cond = true;
      m_cond.reset();
      return;
    case Keyword::EndIf:
    case Keyword::End:
      // END closes the innermost block of any kind, but only one opened in the current file.
      if (m_blocks.empty() || m_blocks.back().file != m_file)
        return fatal(t.line, "Unexpected END");
      if (!addCost(1, t.line)) return;
      m_blocks.pop_back();
      return;
    case Keyword::DoSeq:
    case Keyword::DoRnd:
      // m_doBlocks is never lowered, so the limit counts every DO ever opened, not only open ones.
      if (m_doBlocks >= kMaxDoBlocks) return fatal(t.line, "Out of DO space");
      if (!addCost(3, t.line)) return;
      ++m_doBlocks;
      m_blocks.push_back(Block{Block::K::Do, false, false, t.line, -1, m_file});
      if (k == Keyword::DoRnd) rule(t.line, Kind::Note, msg::kDornd);
      return;
    case Keyword::Next:
      if (m_blocks.empty() || m_blocks.back().kind != Block::K::Do)
        return fatal(t.line, "NEXT without DO");
      // NEXT leaves the DO open; only END pops it.
      addCost(3, t.line);
      return;
    case Keyword::GLoop:
    case Keyword::PLoop:
      if (inLoop()) return fatal(t.line, "No LOOP Nesting!");
      if (!addCost(3, t.line)) return;
      // GLOOP reads its group before the block is pushed, so a fatal error there leaves no LOOP
      // block.
      if (k == Keyword::GLoop) loopGroup(t);
      if (m_skip || m_stopped) return;
      m_blocks.push_back(Block{Block::K::Loop, false, false, t.line, -1, m_file});
      return;
    case Keyword::Var: return declare(t, false);
    case Keyword::Cheat: return declare(t, true);
    case Keyword::Run: return runFile(t);
    case Keyword::Not: return fatal(t.line, "Unexpected NOT");
    case Keyword::And: return unexpectedOp(t.line, Op::And);
    case Keyword::Or: return unexpectedOp(t.line, Op::Or);
    }
  }

  void startIf(const Token& t) {
    // m_ifs counts every IF in the script and its run files together.
    if (m_ifs >= kMaxIfs) return fatal(t.line, "Out of IF space");
    if (!addCost(3, t.line)) return;
    ++m_ifs;
    // ifIndex takes the file's count before it rises, so a file's first IF gets 0.
    m_blocks.push_back(Block{Block::K::If, true, false, t.line, m_file->ifCount++, m_file});
    m_cond.reset();
    if (m_tk->peek().kind != TK::LBracket) return;
    m_tk->next();
    const Token name = m_tk->next();
    // "[name]" must be exactly one word then ']'.
    if (name.kind != TK::Word || m_tk->peek().kind != TK::RBracket)
      return fatal(t.line, "[ifname] without IF");
    m_tk->next();
    // A name the IF cannot have leaves it without one; the IF itself still compiles.
    const std::string_view n = text(name);
    if (m_ifNames.count(n))
      compileError(name.line, "IF Name already used");
    else if (resolve(n).kind != WordKind::Unknown)
      compileError(name.line, "Variable Name already used");
    else if (reserveName(n, name.line))
      m_ifNames.emplace(n, name.line);
    // Each further "[name]" is reported as already named and used up.
    while (m_tk->peek().kind == TK::LBracket) {
      compileError(t.line, "If already named");
      m_tk->next();
      const Token more = m_tk->next();
      if (more.kind != TK::Word || m_tk->peek().kind != TK::RBracket)
        return fatal(t.line, "[ifname] without IF");
      m_tk->next();
    }
  }

  // IF names and VAR names share the variable buffer at their length plus one: "door" takes 5
  // bytes.
  bool reserveName(std::string_view n, int line) {
    if (m_varBytes + n.size() + 1 > kVariableBufferBytes) {
      compileError(line, "Over Variable Buffersize");
      return false;
    }
    m_varBytes += n.size() + 1;
    return true;
  }

  void declare(const Token& t, bool cheat) {
    const Token& next = m_tk->peek();
    if (next.kind != TK::Word) return fatal(t.line, "Wrong Parameter");
    const Token name = m_tk->next();
    const std::string_view n = text(name);
    // A name clashes with any table word, numbered or declared variable, or IF name.
    if (resolve(n).kind != WordKind::Unknown || m_ifNames.count(n))
      return compileError(name.line, "Variable Name already used");
    if (!reserveName(n, name.line)) return;
    // Declared variables follow the 512 numbered slots: the first gets 512.
    const int index = static_cast<int>(m_vars.size());
    m_vars.emplace_back();
    VarInfo& v = m_vars.back();
    v.spelled = n;
    v.spelledFile = m_file;
    v.declared = true;
    v.cheat = cheat;
    v.declLine = name.line;
    v.declFile = m_file;
    m_declared.emplace(n, index);
  }

  // A number is taken as a group; a word may be a group name, a variable or a named value, with a
  // "G_" word that is no group an error.
  void loopGroup(const Token& t) {
    const Token& next = m_tk->peek();
    if (next.kind == TK::Number) {
      const Token n = m_tk->next();
      compileValue(n);
      return;
    }
    if (next.kind != TK::Word) return compileError(t.line, "Wrong Parameter");
    const Token g = m_tk->next();
    const std::string_view w = text(g);
    if (!compileValue(g)) return;
    const Resolved r = resolve(w);
    if (r.kind == WordKind::Group) return;
    if (startsWithNoCase(w, "G_")) return compileError(g.line, "Unknown Group");
    for (std::string_view group : builtinGroups()) {
      // Each built-in group name is compared without its first two characters, so the word is the
      // name missing that prefix.
      if (equalsNoCase(group.substr(2), w)) {
        m_msg.clear().fill(msg::kGloopPrefix, {Arg::word(w), Arg::word(w)});
        rule(g.line, Kind::Warning, m_msg.view());
        return;
      }
    }
    switch (r.kind) {
    case WordKind::Variable: markUse(r.index, g); return;
    case WordKind::NamedValue: return;
    case WordKind::TooBig: return tooBig(g, r.letter);
    default: return unknownWord(g);
    }
  }

  void runFile(const Token& t) {
    // RUN works only at the top level of the script.
    if (!m_blocks.empty()) return fatal(t.line, "Can't run files inside blocks");
    if (m_file->isRun) return fatal(t.line, "A run file can't run more files");
    const Token& next = m_tk->peek();
    if (next.kind != TK::Word && next.kind != TK::Text)
      return fatal(t.line, "Unable to run file");
    const Token nameTok = m_tk->next();
    std::string_view name = text(nameTok);
    // A quoted name loses its opening quote; the tokenizer already left out the closing one.
    if (nameTok.kind == TK::Text) name.remove_prefix(1);
    if (!addCost(3, t.line)) return;
    // Names are cached case-insensitively, so "A.WAC" and "a.wac" are one file.
    auto cached = m_runCache.find(name);
    if (cached != m_runCache.end()) {
      // A file run again adds its code again; its findings are listed once.
      m_numbers += cached->second.numbers;
      m_strings += cached->second.strings;
      addCost(cached->second.cost, t.line);
      return;
    }
    // The content lives in the arena because the FileCtx, tokens, findings and variable spellings
    // all view it until the run ends.
    auto* content = new (m_memory->allocate(sizeof(std::pmr::string), alignof(std::pmr::string)))
        std::pmr::string(m_memory);
    if (!m_input.readRunFile || !(*m_input.readRunFile)(name, *content))
      return fatal(t.line, "Unable to run file");
    // Totals before compiling, so the cache can keep what this file added.
    const RunCost before{m_cost, m_numbers, m_strings};
    FileCtx& file = newFile(*content, name, true, t.line);
    const bool lfOnly = filePass(file, false);
    // An empty run file gets only its file-pass note.
    if (!content->empty()) compileFile(file, lfOnly);
    m_runCache.emplace(name, RunCost{m_cost - before.cost, m_numbers - before.numbers,
                                      m_strings - before.strings});
  }

  // --- conditions
  void feedCondition(const Token& t) {
    Expr& e = m_cond;
    switch (t.kind) {
    // A condition may run over several lines; a parenthesis left open at a line end is fatal and
    // the depth starts again from 0.
    case TK::LineEnd:
      if (e.depth > 0) fatal(t.line, "Open Paren");
      e.depth = 0;
      m_parenDepth = 0;
      return;
    // A single '=' in a condition is fatal, e.g. "IF V1 = 2 THEN".
    case TK::Assign: return fatal(t.line, "Unexpected =");
    case TK::Comma: return;
    case TK::LBracket: return fatal(t.line, "[ifname] without IF");
    case TK::RBracket: return unknownWord(t);
    case TK::Word: {
      const WordInfo info = lookupWord(text(t));
      if (info.kind == WordInfo::Kind::Keyword) return conditionKeyword(t, static_cast<Keyword>(info.index));
      if (!e.expectOperand) e.expectOperand = true; // a second term right after the first
      return readOperand(e, t);
    }
    case TK::Number:
    case TK::Time:
    case TK::Text:
      if (!e.expectOperand) e.expectOperand = true;
      return readOperand(e, t);
    default: return exprToken(e, t);
    }
  }

  void conditionKeyword(const Token& t, Keyword k) {
    Expr& e = m_cond;
    switch (k) {
    case Keyword::Then:
    case Keyword::Enter:
    case Keyword::Leave: {
      // "NOT THEN" is reported with the keyword's own name.
      if (e.afterNot) {
        Message& game = scratchGame();
        game.clear().add(keywordName(k)).add(" after NOT");
        return fatal(t.line, game.view());
      }
      if (e.expectOperand && e.hasLastOp) return unexpectedOp(t.line, e.lastOp);
      if (e.depth > 0) return fatal(t.line, "Open Paren");
      if (!addCost(1, t.line)) return;
      // The innermost block is the IF, since a condition was being read; it now reads its body.
      m_blocks.back().cond = false;
      e.reset();
      return;
    }
    case Keyword::Not: return exprNot(e, t);
    case Keyword::And: return exprBinary(e, Op::And, t);
    case Keyword::Or: return exprBinary(e, Op::Or, t);
    case Keyword::EndIf:
    case Keyword::End: return fatal(t.line, "END inside IF");
    case Keyword::Run: return fatal(t.line, "Can't run files inside blocks");
    // VAR and CHEAT are allowed in the middle of a condition.
    case Keyword::Var: return declare(t, false);
    case Keyword::Cheat: return declare(t, true);
    default: return unexpectedKeyword(t.line, k);
    }
  }

  // --- commands
  void startCall(const Token& name) {
    // Only called for words that resolve to commands, so the index is valid.
    const int index = resolve(text(name)).index;
    const Command& cmd = commands()[static_cast<std::size_t>(index)];
    if (!addCost(1, name.line)) return;
    Call c;
    c.cmd = index;
    c.name = name;
    c.end = name.end;
    const Token& next = m_tk->peek();
    if (next.kind == TK::LParen) {
      m_tk->next();
      // An explicit call counts toward m_parenDepth until its ')' .
      if (++m_parenDepth > kMaxParenDepth) return fatal(next.line, "Paren nesting too deep");
      c.explicitParens = true;
      c.end = next.end;
      m_calls.push_back(c);
      return;
    }
    int autoDepth = 0;
    for (const Call& open : m_calls)
      if (!open.explicitParens) ++autoDepth;
    // Open calls without '(' are limited to kMaxAutoParenDepth.
    if (autoDepth >= kMaxAutoParenDepth) return fatal(name.line, "Auto Paren nesting too deep");
    m_calls.push_back(c);
    // A command taking no values finishes at once.
    if (cmd.count == 0) finishCall();
  }

  const Command& commandOf(const Call& c) const {
    return commands()[static_cast<std::size_t>(c.cmd)];
  }

  void feedCall(const Token& t) {
    Call& c = m_calls.back();
    if (c.explicitParens) return feedExplicit(c, t);
    feedAuto(c, t);
  }

  bool isValueStart(const Token& t) {
    switch (t.kind) {
    case TK::Number:
    case TK::Time:
    case TK::Text: return true;
    // Any word that is not a keyword can start a value, unknown ones included.
    case TK::Word: return lookupWord(text(t)).kind != WordInfo::Kind::Keyword;
    case TK::Op: return t.op == Op::Minus && minusNumberAhead();
    default: return false;
    }
  }

  void feedAuto(Call& c, const Token& t) {
    // A line end with no parentheses open lets the call take its missing values from the next
    // line, which is warned about in callRules().
    if (t.kind == TK::LineEnd && m_parenDepth == 0) {
      // The values it still needs come from the next line.
      c.lineBreakPending = true;
      return;
    }
    // A token that cannot be a value closes the call, possibly short of values, and is fed again.
    if (!isValueStart(t)) {
      finishCall();
      if (m_skip || m_stopped) return;
      return feed(t);
    }
    Value v{t, t.begin, t.end, true, false};
    // Only the first value after the break is remembered, with the value's position in the call.
    if (c.lineBreakPending && !c.crossed) {
      c.crossed = true;
      c.crossedTok = t;
      c.crossedIndex = c.given;
    }
    // A nested command becomes this value when it finishes.
    if (t.kind == TK::Word && resolve(text(t)).kind == WordKind::Command) return startCall(t);
    if (t.kind == TK::Op) {
      const Token number = m_tk->next();
      v.tok = number;
      v.begin = t.begin;
      v.end = number.end;
    }
    autoValue(c, v);
  }

  void autoValue(Call& c, const Value& v) {
    takeValue(c, v);
    if (m_skip || m_stopped) return;
    if (c.given >= commandOf(c).count) finishCall();
  }

  // One value of a call is complete.
  void takeValue(Call& c, const Value& v) {
    // Values within the command's count are stored and checked; later ones only count as extra,
    // with the span of the first extra kept for the message.
    const int index = c.given++;
    c.end = std::max(c.end, v.end);
    if (index < commandOf(c).count) {
      c.args[index] = ArgRec{v, true};
      checkValue(c, index, v);
      return;
    }
    if (++c.extra == 1) {
      c.extraBegin = v.begin;
      c.extraEnd = v.end;
    }
    // A plain extra value not yet compiled is compiled so its cost still counts.
    if (v.single && !v.compiled) compileValue(v.tok);
  }

  void feedExplicit(Call& c, const Token& t) {
    Expr& a = c.arg;
    switch (t.kind) {
    case TK::LineEnd:
    // A line end or end of text inside the parentheses is fatal at the command's name.
    case TK::End: return fatal(c.name.line, "Open Paren");
    case TK::RParen:
      // A ')' closing an inner parenthesis belongs to the value, not the call.
      if (a.depth > 0) return exprClose(a, t);
      c.end = t.end;
      finishArg(c, true);
      if (m_skip || m_stopped) return;
      if (m_parenDepth > 0) --m_parenDepth;
      return finishCall();
    case TK::Comma:
      if (a.depth > 0) return fatal(c.name.line, "Open Paren");
      return finishArg(c, false);
    case TK::Assign: return fatal(t.line, "Unexpected =");
    case TK::LBracket:
    case TK::RBracket: return unknownWord(t);
    case TK::Word: {
      const WordInfo info = lookupWord(text(t));
      if (info.kind == WordInfo::Kind::Keyword) {
        const auto k = static_cast<Keyword>(info.index);
        if (k == Keyword::Not) return exprNot(a, t);
        if (k == Keyword::And || k == Keyword::Or)
          return exprBinary(a, k == Keyword::And ? Op::And : Op::Or, t);
        // Any other keyword inside the parentheses is reported as an open parenthesis.
        return fatal(c.name.line, "Open Paren");
      }
      break;
    }
    case TK::Op: return exprOp(a, t);
    case TK::LParen: return exprOpen(a, t);
    default: break;
    }
    // A value.
    if (!a.expectOperand) {
      // Two values without a comma between them.
      m_msg.clear().fill(msg::kValueMissing, {commandOf(c).name});
      compileError(t.line, "Wrong Parameter", m_msg.view());
      // The error is reported but the token is still read as a new value.
      a.expectOperand = true;
    }
    const Token& next = m_tk->peek();
    // A lone token followed by ',' or ')' is kept uncompiled so checkValue() can judge its kind,
    // e.g. the text in say("hi").
    if (!a.any && a.depth == 0 && (next.kind == TK::Comma || next.kind == TK::RParen)) {
      if (t.kind == TK::Word && resolve(text(t)).kind == WordKind::Command) return startCall(t);
      // A single plain value: its kind is checked when the argument ends.
      a.first = t;
      a.begin = t.begin;
      a.end = t.end;
      a.any = true;
      a.single = true;
      a.tokens = 1;
      a.expectOperand = false;
      return;
    }
    readOperand(a, t);
  }

  void finishArg(Call& c, bool closing) {
    Expr& a = c.arg;
    if (a.expectOperand && a.hasLastOp) return unexpectedOp(c.name.line, a.lastOp);
    if (a.afterNot) return fatal(c.name.line, "Unexpected NOT");
    if (!a.any) {
      // "cmd()" is fine; an empty value as in "cmd(,1)" or "cmd(1,)" is reported and still counts
      // as given.
      if (!(closing && c.given == 0 && !c.sawComma)) {
        m_msg.clear().fill(msg::kValueMissing, {commandOf(c).name});
        compileError(c.name.line, "Wrong Parameter", m_msg.view());
        ++c.given;
      }
    } else {
      // The value is single only when it was exactly one token.
      Value v{a.first, a.begin, a.end, a.single && a.tokens == 1, false, a.firstCompiled};
      takeValue(c, v);
    }
    if (!closing) c.sawComma = true;
    a.reset();
  }

  // The value `v` given for value `index` of call `c`: is it of the kind the
  // command takes? The game uses 0 for a value it cannot take.
  void checkValue(Call& c, int index, const Value& v) {
    const Command& cmd = commandOf(c);
    const Param kind = cmd.params[static_cast<std::size_t>(index)];
    // Text-like kinds cannot take an expression or a command's result; every other kind accepts
    // them.
    if (!v.single) {
      // The result of a command or an expression: fine for numbers only.
      switch (kind) {
      case Param::Text:
      case Param::FileName:
      case Param::SoundSet:
      case Param::TextToken:
      case Param::Face:
      case Param::Fx:
      case Param::Ammo:
      case Param::Anim:
      case Param::IfName:
      case Param::Variable:
        m_msg.clear().fill(msg::kValueMissing, {cmd.name});
        compileError(v.tok.line, "Wrong Parameter", m_msg.view());
        return;
      default: return;
      }
    }
    const Token& t = v.tok;
    const std::string_view written = shown(v);
    // Seconds and hour values get a tail about taking effect at once, SSN and group values one
    // about no object.
    auto wrong = [&](std::string_view game = "Wrong Parameter") {
      std::string_view tail;
      if (kind == Param::Seconds || kind == Param::Hour) tail = msg::kWrongKindAtOnce;
      if (kind == Param::Ssn || kind == Param::Group) tail = msg::kWrongKindNoObject;
      m_msg.clear().fill(msg::kWrongKind,
                         {cmd.name, Arg::word(written), paramName(kind), tail});
      compileError(t.line, game, m_msg.view());
    };
    // A lone token kept back by feedExplicit() is compiled here.
    if (!v.compiled && !compileValue(t)) return;
    const bool numeric = kind == Param::Value || kind == Param::Number || kind == Param::Red ||
                         kind == Param::Green || kind == Param::Blue ||
                         kind == Param::Distance || kind == Param::Heading ||
                         kind == Param::Seconds || kind == Param::Hour ||
                         kind == Param::Meters || kind == Param::Team || kind == Param::Area ||
                         kind == Param::Target || kind == Param::WpList;
    switch (t.kind) {
    case TK::Text: {
      if (kind == Param::Text || kind == Param::FileName || kind == Param::TextToken) return;
      if (kind == Param::SoundSet) {
        // A sound set given as text is looked up without its opening quote.
        if (!isSoundSet(text(t).substr(1))) wrong("Unknown SOUNDSET");
        return;
      }
      return wrong();
    }
    case TK::Time:
      // A time is accepted only for an hour or a plain value.
      if (kind == Param::Hour || kind == Param::Value) return;
      return wrong();
    case TK::Number:
    case TK::Op:
      if (numeric || kind == Param::Group) return;
      // A number for an SSN is looked up in the map snapshot.
      if (kind == Param::Ssn) return checkSsn(c, t, written);
      return wrong();
    case TK::Word: break;
    default: return;
    }
    const std::string_view w = text(t);
    const Resolved r = resolve(w);
    switch (kind) {
    case Param::Face:
      if (!isFace(w)) compileError(t.line, "Unknown FACE");
      return;
    case Param::Anim:
      if (!isAnimation(w)) compileError(t.line, "Unknown ANIM");
      return;
    case Param::Fx:
      if (!isFx(w)) wrong("Unknown FX");
      return;
    case Param::Ammo:
      if (!isAmmo(w)) wrong("Unknown AMMO");
      return;
    case Param::SoundSet:
      if (!isSoundSet(w)) wrong("Unknown SOUNDSET");
      return;
    case Param::FileName:
    case Param::TextToken:
    case Param::IfName:
    case Param::Cheat: return;
    case Param::Text: return wrong();
    case Param::Variable:
      switch (r.kind) {
      case WordKind::Variable:
        // For a command flagged kSetsVariable the first value is being set; any other variable
        // value is being used.
        if ((cmd.flags & kSetsVariable) && index == 0)
          markSet(r.index, t);
        else
          markUse(r.index, t);
        return;
      case WordKind::TooBig: return tooBig(t, r.letter);
      case WordKind::NamedValue: return;
      default: {
        Message& game = scratchGame();
        game.clear().add("Unknown '").addWord(w).add("'");
        m_msg.clear().fill(msg::kNotAVariable, {cmd.name, Arg::word(w), Arg::word(w)});
        compileError(t.line, game.view(), m_msg.view());
        return;
      }
      }
    case Param::Group:
      if (r.kind == WordKind::Group) return;
      if (startsWithNoCase(w, "G_")) return compileError(t.line, "Unknown Group");
      break;
    default: break;
    }
    // The remaining kinds take variables and named values; a group only where a plain number or
    // value is expected; anything else is unknown.
    switch (r.kind) {
    case WordKind::Variable: markUse(r.index, t); return;
    case WordKind::TooBig: return tooBig(t, r.letter);
    case WordKind::NamedValue: return;
    case WordKind::Group:
      if (kind == Param::Number || kind == Param::Value) return;
      return wrong();
    default: return unknownWord(t);
    }
  }

  void checkSsn(const Call& c, const Token& t, std::string_view written) {
    // Without a snapshot SSNs are not checked.
    if (!m_input.snapshot) return;
    const long long ssn = numberValue(written);
    if (m_input.snapshot->find(static_cast<std::int32_t>(ssn))) return;
    const Command& cmd = commandOf(c);
    m_tail.clear().add(cmd.name).add(": t");
    m_msg.clear().fill(msg::kNoSuchSsn, {m_tail.view(), ssn, cmd.name});
    compileError(t.line, "Unknown SSN", m_msg.view());
  }

  void finishCall() {
    // The call is copied before it is popped because callRules() and the parent use it after
    // removal.
    const Call c = m_calls.back();
    m_calls.pop_back();
    if (!m_skip) callRules(c);
    if (m_skip || m_stopped) return;
    const Value v{c.name, c.name.begin, c.end, false, false};
    // The result goes to the enclosing call, then to an assignment or standalone expression, then
    // to an IF condition; at statement level it is dropped.
    if (!m_calls.empty()) {
      Call& parent = m_calls.back();
      if (parent.explicitParens) return exprOperand(parent.arg, v);
      return autoValue(parent, v);
    }
    if (m_mode == Mode::Assign || m_mode == Mode::Expr) return exprOperand(m_expr, v);
    if (inCondition()) return exprOperand(m_cond, v);
  }

  // ------------------------------------------------------------ rules
  struct Number {
    bool ok = false;
    long long value = 0;
  };
  Number numberArg(const Call& c, int index) const {
    // Only plain numbers and "-n" give a number; words, texts and expressions do not.
    if (index >= c.given || index >= 4 || !c.args[index].present) return {};
    const Value& v = c.args[index].value;
    if (!v.single || (v.tok.kind != TK::Number && v.tok.kind != TK::Op)) return {};
    return {true, numberValue(m_tk->range(v.begin, v.end))};
  }
  std::string_view argText(const Call& c, int index) const { return shown(c.args[index].value); }
  // A value as the script writes it (a text with its closing quote).
  std::string_view shown(const Value& v) const {
    std::size_t end = v.end;
    const std::string_view src = m_tk->source();
    // The closing quote is added only when the value is the text token itself and a quote follows
    // it, so an unclosed text is shown without one.
    if (v.tok.kind == TK::Text && v.end == v.tok.end && end < src.size() && src[end] == '"') ++end;
    return m_tk->range(v.begin, end);
  }

  void callRules(const Call& c) {
    const Command& cmd = commandOf(c);
    const int line = c.name.line;
    const int count = cmd.count;

    // Too few values: the head lists the parameter kinds, and the tail, built only when some value
    // was given, shows the values the game works with, absent ones as 0.
    if (c.given < count) {
      m_tail.clear();
      for (int k = 0; k < count; ++k) {
        if (k > 0) m_tail.add(", ");
        m_tail.add(paramName(cmd.params[static_cast<std::size_t>(k)]));
      }
      m_head.clear().fill(msg::kFewerValuesHead,
                          {cmd.name, count, count == 1 ? "" : "s", m_tail.view()});
      const int missing = count - c.given;
      m_tail.clear();
      if (c.given > 0) {
        m_list.clear();
        for (int k = 0; k < c.given; ++k) {
          if (k > 0) m_list.add(", ");
          if (c.args[k].present)
            m_list.addWord(argText(c, k));
          else
            m_list.add("0");
        }
        for (int k = 1; k < missing; ++k) m_list.add(", 0");
        m_tail.fill(msg::kFewerValuesTail, {cmd.name, m_list.view()});
      }
      m_msg.clear().fill(msg::kFewerValues, {m_head.view(), c.given, "value",
                                              missing > 1 ? "s" : "", m_tail.view()});
      rule(line, Kind::Warning, m_msg.view());
    }
    if (c.crossed) {
      // A crossing after the fourth value is named by the fourth parameter's kind.
      const Param kind = cmd.params[static_cast<std::size_t>(std::min(c.crossedIndex, 3))];
      m_msg.clear().fill(msg::kTookNextLine,
                         {cmd.name, Arg::word(text(c.crossedTok)), c.crossedTok.line,
                          paramName(kind), c.crossedTok.line, cmd.name});
      rule(line, Kind::Warning, m_msg.view());
    }
    if (c.extra > 0) {
      // Extra values become one finding per file and command, listing every line.
      auto [it, fresh] = m_extras.try_emplace(ExtraKey{m_file, c.cmd});
      Aggregate& a = it->second;
      if (fresh) {
        a.file = m_file;
        a.cmd = c.cmd;
        a.example = m_tk->range(c.extraBegin, c.extraEnd);
        a.firstLine = line;
        a.order = m_aggregateOrder++;
      }
      a.lines.add(line);
    }
    const bool loop = inLoop();
    // Commands flagged for the host player get a note outside any loop, with a crash remark when
    // flagged for that too.
    if ((cmd.flags & kHostPlayer) && !loop) {
      m_msg.clear().fill(msg::kHostPlayer,
                         {cmd.name, (cmd.flags & kMayCrashServer) ? msg::kHostPlayerCrash : ""});
      rule(line, Kind::Note, m_msg.view());
    }
    if (!loop) {
      for (int k = 0; k < std::min(c.given, count); ++k) {
        if (!c.args[k].present || !c.args[k].value.single) continue;
        const Token& t = c.args[k].value.tok;
        if (t.kind != TK::Word) continue;
        const WordInfo info = lookupWord(text(t));
        // Only the first player value of a call is noted.
        if (info.kind == WordInfo::Kind::NamedValue && info.index == kPlayerValue) {
          m_msg.clear().fill(msg::kPlayerOutsideLoop, {cmd.name, Arg::word(text(t))});
          rule(line, Kind::Note, m_msg.view());
          break;
        }
      }
    }
    if (cmd.flags & kTextCommand) {
      for (int k = 0; k < std::min(c.given, count); ++k) {
        const Param kind = cmd.params[static_cast<std::size_t>(k)];
        if ((kind != Param::Text && kind != Param::FileName) || !c.args[k].present) continue;
        const Value& v = c.args[k].value;
        // Texts over 63 bytes, counted without the quotes, are warned about once per call.
        if (v.single && v.tok.kind == TK::Text && v.tok.end - v.tok.begin - 1 > 63) {
          m_msg.clear().fill(msg::kTextTooLong, {cmd.name});
          rule(line, Kind::Warning, m_msg.view());
          break;
        }
      }
    }
    // Command names are compared case-sensitively to the table's own spelling.
    if (cmd.name == "never" && loop) rule(line, Kind::Warning, msg::kNeverInLoop);
    if (cmd.name == "TOD" && c.given >= 1 && c.args[0].present && c.args[0].value.single)
      timeOfDay(c, line);
    if (cmd.flags & kPlayerFlag) {
      const Number n = numberArg(c, 0);
      // Player flag numbers are expected from 0 to 16.
      if (n.ok && (n.value < 0 || n.value > 16)) {
        m_msg.clear().fill(msg::kPlayerFlagRange, {cmd.name});
        rule(line, Kind::Warning, m_msg.view());
      }
    }
    if (cmd.flags & kColour) {
      m_msg.clear().fill(msg::kColourHostOnly, {cmd.name});
      rule(line, Kind::Warning, m_msg.view());
    }
    bool over255 = false, over127 = false;
    for (int k = 0; k < count; ++k) {
      const Param kind = cmd.params[static_cast<std::size_t>(k)];
      if (kind != Param::Red && kind != Param::Green && kind != Param::Blue) continue;
      const Number n = numberArg(c, k);
      if (!n.ok) continue;
      // Any red, green or blue value over 255 warns; over 127 adds a note for half-colour
      // commands.
      over255 = over255 || n.value > 255;
      over127 = over127 || n.value > 127;
    }
    if (over255) {
      m_msg.clear().fill(msg::kColourRange, {cmd.name});
      rule(line, Kind::Warning, m_msg.view());
    }
    if (over127 && (cmd.flags & kHalfColour)) {
      m_msg.clear().fill(msg::kHalfColour, {cmd.name});
      rule(line, Kind::Note, m_msg.view());
    }
    // A command's table note is given once per file through the file's bitset.
    if (!cmd.note.empty() && !m_file->noted.test(static_cast<std::size_t>(c.cmd))) {
      m_file->noted.set(static_cast<std::size_t>(c.cmd));
      rule(line, Kind::Warning, cmd.note);
    }
    if (cmd.name == "teleSSN") teleSsn(c, line);
    if ((cmd.name == "previous" || cmd.name == "chain") && inFirstIf()) {
      m_msg.clear().fill(msg::kFirstIf, {cmd.name});
      rule(line, Kind::Warning, m_msg.view());
    }
    if (cmd.name == "reset" && c.given >= 1 && c.args[0].present && c.args[0].value.single &&
        c.args[0].value.tok.kind == TK::Word)
      m_resets.push_back({text(c.args[0].value.tok), line, m_file});
  }

  // "12" and "12:30" pass; "1230" and "12.30" are warned about with 12:30 suggested; "25" and
  // "9:5" are warned about with no suggestion.
  void timeOfDay(const Call& c, int line) {
    const Token& t = c.args[0].value.tok;
    if (t.kind != TK::Number && t.kind != TK::Time && t.kind != TK::Op) return;
    const std::string_view s = argText(c, 0);
    int hours = -1, minutes = -1; // a likely time read from it
    bool valid = false;
    const std::size_t colon = s.find(':');
    const std::size_t dot = s.find('.');
    auto digits = [](std::string_view d) {
      if (d.empty() || d.size() > 4) return -1;
      int v = 0;
      for (char ch : d) {
        if (ch < '0' || ch > '9') return -1;
        v = v * 10 + (ch - '0');
      }
      return v;
    };
    if (colon != std::string_view::npos) {
      const int h = digits(s.substr(0, colon));
      const std::string_view m = s.substr(colon + 1);
      const int mm = digits(m);
      valid = h >= 0 && h <= 23 && m.size() == 2 && mm >= 0 && mm <= 59;
    } else if (dot != std::string_view::npos) {
      const int h = digits(s.substr(0, dot));
      const std::string_view m = s.substr(dot + 1);
      const int mm = digits(m);
      if (h >= 0 && h <= 23 && m.size() == 2 && mm >= 0 && mm <= 59) {
        hours = h;
        minutes = mm;
      }
    } else {
      const int v = digits(s);
      valid = v >= 0 && v <= 23 && !s.empty() && s.size() <= 2;
      if (!valid && (s.size() == 3 || s.size() == 4) && v >= 0 && v / 100 <= 23 && v % 100 <= 59) {
        hours = v / 100;
        minutes = v % 100;
      }
    }
    if (valid) return;
    m_tail.clear();
    if (hours >= 0) {
      // Minutes are written with two digits, so 5 shows as "05".
      const char mm[3] = {static_cast<char>('0' + minutes / 10),
                          static_cast<char>('0' + minutes % 10), 0};
      m_tail.fill(msg::kNotATimeTail, {hours, std::string_view(mm, 2)});
    }
    m_msg.clear().fill(msg::kNotATime, {Arg::word(s), m_tail.view()});
    rule(line, Kind::Warning, m_msg.view());
  }

  void teleSsn(const Call& c, int line) {
    // Every teleSSN gets the plain warning first.
    rule(line, Kind::Warning, msg::kTeleSsnPlain);
    const std::string_view first = c.given >= 1 && c.args[0].present ? argText(c, 0) : "0";
    const Number target = numberArg(c, 1);
    const MapSnapshot* map = m_input.snapshot;
    if (target.ok) {
      const long long v = target.value;
      // The target's last three digits name the marker and the rest the glide: 2005 is marker 5
      // with glide 2, while 3000 has marker 0 and is an error.
      const long long marker = v % 1000;
      if (marker == 0) {
        m_msg.clear().fill(msg::kTeleSsnMarkerZero, {Arg::word(first), v});
        rule(line, Kind::Error, m_msg.view());
      } else if (map && !map->hasTeleportTarget(static_cast<std::int32_t>(marker))) {
        m_tail.clear();
        const long long oldMarker = v % 100;
        // 205 with no marker 205 but a marker 5 suggests 5 + 1000 * 2 = 2005.
        if (oldMarker != 0 && map->hasTeleportTarget(static_cast<std::int32_t>(oldMarker)))
          m_tail.fill(msg::kTeleSsnOldForm, {oldMarker + 1000 * (v / 100)});
        m_msg.clear().fill(msg::kTeleSsnNoMarker, {Arg::word(first), v, marker, m_tail.view()});
        rule(line, Kind::Error, m_msg.view());
      }
    }
    const Number ssn = numberArg(c, 0);
    if (!map || !ssn.ok) return;
    const SnapshotObject* object = map->find(static_cast<std::int32_t>(ssn.value));
    if (!object) return;
    if (object->type == 6088) {
      m_msg.clear().fill(msg::kTeleSsnOfMarker, {Arg::word(first), Arg::word(first)});
      rule(line, Kind::Note, m_msg.view());
    } else if (object->category != Category::Building && target.ok && target.value / 1000 != 0) {
      m_msg.clear().fill(msg::kTeleSsnNoGlide,
                         {Arg::word(first), target.value,
                          object->category == Category::Person ? "People" : "Items",
                          target.value / 1000});
      rule(line, Kind::Note, m_msg.view());
    }
  }

  // Lines {3, 9} out of a total of 5 give "3, 9 ...".
  void formatLines(Message& out, const LineList& lines) {
    out.clear();
    for (int k = 0; k < lines.shown; ++k) {
      if (k > 0) out.add(", ");
      out.fill("%d", {lines.lines[k]});
    }
    if (lines.total > lines.shown) out.add(" ...");
  }

  // The findings gathered over the whole file.
  void finishRules() {
    // Each collected reset is checked against every IF name of the script and its run files.
    for (const PendingReset& r : m_resets) {
      if (m_ifNames.count(r.name)) continue;
      m_msg.clear().fill(msg::kResetNoSuchIf, {Arg::word(r.name), Arg::word(r.name)});
      emit(Pass::Rules, r.file, r.line, Kind::Error, m_msg.view());
    }
    std::pmr::vector<const Aggregate*> all(m_memory);
    for (const auto& [key, a] : m_extras) all.push_back(&a);
    const std::size_t extras = all.size();
    for (const auto& [key, a] : m_alone) all.push_back(&a);
    // Extra-value findings come first, then lone values, each group sorted by first-seen order,
    // since the unordered map keeps no order.
    std::sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(extras),
              [](const Aggregate* x, const Aggregate* y) { return x->order < y->order; });
    std::sort(all.begin() + static_cast<std::ptrdiff_t>(extras), all.end(),
              [](const Aggregate* x, const Aggregate* y) { return x->order < y->order; });
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Aggregate& a = *all[k];
      formatLines(m_list, a.lines);
      if (k < extras) {
        const Command& cmd = commands()[static_cast<std::size_t>(a.cmd)];
        m_msg.clear().fill(msg::kExtraValues, {cmd.name, static_cast<int>(cmd.count),
                                               cmd.count == 1 ? "" : "s", Arg::word(a.example),
                                               a.lines.total, m_list.view()});
      } else {
        // A list cut short already ends in " ...".
        std::string_view format = msg::kOnItsOwn;
        if (a.lines.total > a.lines.shown) format.remove_suffix(1);
        m_msg.clear().fill(format, {Arg::word(a.example), m_list.view()});
        if (a.harmless) m_msg.add(msg::kOnItsOwnHarmless);
      }
      emit(Pass::Rules, a.file, a.firstLine, Kind::Warning, m_msg.view());
    }
  }

  // ------------------------------------------------------------ usage pass
  void usagePass() {
    struct Item {
      const FileCtx* file;
      int line;
      Kind kind;
      int var;
      int what; // 0 used never set, 1 set never used, 2 declared never used
    };
    std::pmr::vector<Item> items(m_memory);
    for (std::size_t i = 0; i < m_vars.size(); ++i) {
      const VarInfo& v = m_vars[i];
      const int var = static_cast<int>(i);
      if (v.declared && !v.referenced) {
        items.push_back({v.declFile, v.declLine, Kind::Note, var, 2});
        continue;
      }
      if (v.useLine && !v.setLine && !v.cheat)
        items.push_back({v.useFile, v.useLine, Kind::Warning, var, 0});
      if (v.setLine && !v.useLine) items.push_back({v.setFile, v.setLine, Kind::Note, var, 1});
    }
    // Findings in run files sort at their RUN line, then by their own line, so they fall where the
    // script runs them.
    auto mainLine = [](const Item& it) { return it.file->isRun ? it.file->runLine : it.line; };
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      return mainLine(a) != mainLine(b) ? mainLine(a) < mainLine(b) : a.line < b.line;
    });
    for (const Item& it : items) {
      const VarInfo& v = m_vars[static_cast<std::size_t>(it.var)];
      switch (it.what) {
      case 0: m_msg.clear().fill(msg::kUsedNeverSet, {Arg::word(v.spelled)}); break;
      case 1: m_msg.clear().fill(msg::kSetNeverUsed, {Arg::word(v.spelled)}); break;
      default:
        m_msg.clear().fill(msg::kDeclaredNeverUsed,
                           {v.cheat ? "CHEAT" : "VAR", Arg::word(v.spelled)});
        break;
      }
      emit(Pass::Usage, it.file, it.line, it.kind, m_msg.view());
    }
  }

  // ------------------------------------------------------------ state
  struct AloneKey {
    const FileCtx* file;
    std::string_view text;
    bool operator==(const AloneKey& o) const { return file == o.file && text == o.text; }
  };
  struct AloneHash {
    std::size_t operator()(const AloneKey& k) const {
      // Hashes the text and the file pointer together, matching operator== on both.
      return std::hash<std::string_view>{}(k.text) ^ std::hash<const void*>{}(k.file);
    }
  };
  struct AloneEqual {
    bool operator()(const AloneKey& a, const AloneKey& b) const { return a == b; }
  };
  struct ExtraKey {
    const FileCtx* file;
    int cmd;
    // Orders by file order, then by command index.
    bool operator<(const ExtraKey& o) const {
      return file != o.file ? file->order < o.file->order : cmd < o.cmd;
    }
  };
  struct PendingReset {
    std::string_view name;
    int line;
    const FileCtx* file;
  };

  const EngineInput& m_input;
  std::pmr::memory_resource* m_memory;
  Findings m_findings;
  // Separate buffers let emit() build m_prefixed from m_msg's view, and let m_tail, m_head and
  // m_list be filled into m_msg.
  Message m_msg, m_prefixed;
  Message m_tail{m_memory, 1024};
  Message m_head{m_memory, 1024};
  Message m_list{m_memory, 1024};
  Message* m_game = nullptr;

  Tokenizer* m_tk = nullptr;
  FileCtx* m_file = nullptr;
  std::pmr::vector<Block> m_blocks;
  std::pmr::vector<Call> m_calls;
  Mode m_mode = Mode::Statement;
  Expr m_cond, m_expr;
  int m_assignLine = 0;
  // Shared by every open call and expression; recover() sets it back to 0.
  int m_parenDepth = 0;
  // m_skip drops the rest of the line; m_stopped ends the whole compile after a buffer overflow.
  bool m_skip = false;
  bool m_stopped = false;

  // Totals over the script and every run file, each compared with its limit from the tables.
  std::size_t m_cost = 0;
  int m_numbers = 0;
  std::size_t m_strings = 0;
  int m_ifs = 0;
  int m_doBlocks = 0;
  std::size_t m_varBytes = 0;

  std::pmr::vector<VarInfo> m_vars;
  std::pmr::unordered_map<std::string_view, int, NoCaseHash, NoCaseEqual> m_declared;
  std::pmr::unordered_map<std::string_view, int, NoCaseHash, NoCaseEqual> m_ifNames;
  std::pmr::vector<PendingReset> m_resets;
  std::pmr::map<ExtraKey, Aggregate> m_extras;
  std::pmr::unordered_map<AloneKey, Aggregate, AloneHash, AloneEqual> m_alone;
  int m_aggregateOrder = 0;
  std::pmr::unordered_map<std::string_view, RunCost, NoCaseHash, NoCaseEqual> m_runCache;
  std::pmr::unordered_map<std::string_view, int> m_suggestions;
  std::pmr::vector<FileCtx*> m_files;
};

} // namespace

EngineStatus runEngine(const EngineInput& input, Arena& arena, const FindingSink& sink) {
  // The compiler lives in the arena too, and everything it holds: it is never
  // destroyed, its memory goes with the arena.
  Compiler* compiler = nullptr;
  // A bad_alloc from building or running the compiler gives OutOfMemory with nothing delivered, so
  // checkText can retry with a larger arena.
  try {
    void* at = arena.allocate(sizeof(Compiler), alignof(Compiler));
    compiler = new (at) Compiler(input, &arena);
    compiler->run();
  } catch (const std::bad_alloc&) {
    return EngineStatus::OutOfMemory;
  }
  // Findings reach the sink only after a complete run.
  compiler->findings().deliver(sink);
  return EngineStatus::Done;
}

} // namespace kav::tools::wac
