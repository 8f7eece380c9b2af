/*
 * Reads definition files line by line. The file is loaded through the file manager and descrambled
 * when a key is given and the scrambled tag is present. It is then split on CRLF, and each line's
 * tokens go to the handler, which can stop the read by returning non-zero; a last call with no
 * tokens marks the end.
 */
#include "gamedata/def_reader.h"

#include <cstring>
#include <new>
#include <span>

#include "gamedata/file_manager.h"
#include "gamedata/scramble.h"

namespace kav::gamedata {

void tokenizeLine(std::string_view line, LineTokens& out) {
  out.count = 0;
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  line.remove_prefix(start);
  if (line.size() > kMaxLineLength) line = line.substr(0, kMaxLineLength);
  // The rest of the line after ";" is a comment, quotes or not.
  if (auto semicolon = line.find(';'); semicolon != std::string_view::npos)
    line = line.substr(0, semicolon);

  std::string* current = nullptr;
  bool quoted = false;
  // A token is counted only when it ends holding at least one character, so "" on its own yields
  // nothing.
  auto finish = [&] {
    if (current && !current->empty()) ++out.count;
    current = nullptr;
  };
  for (char c : line) {
    // Quote marks are dropped and only switch whether blanks and commas split; e.g. a "b c",d
    // gives a, b c and d.
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t' || c == ',')) {
      finish();
      // Once kMaxLineTokens tokens are complete, the rest of the line is dropped.
      if (out.count == kMaxLineTokens) return;
      continue;
    }
    if (!current) {
      // Token strings are reused across lines; clear() discards the text left by the previous
      // line.
      current = &out.tokens[static_cast<std::size_t>(out.count)];
      current->clear();
    }
    current->push_back(c);
  }
  finish();
}

LineTokens tokenizeLine(std::string_view line) {
  LineTokens tokens;
  tokenizeLine(line, tokens);
  return tokens;
}

int readDefinitionBytes(std::vector<std::uint8_t>& bytes, const DefinitionLineHandler& handler,
                        std::optional<std::uint32_t> key) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Descrambling works in place on the bytes after the 4-byte tag, which the text view already
  // points into; the view then skips the tag.
  if (key && hasScrambledDefinitionTag(bytes)) {
    descrambleDefinitionBody(std::span(bytes).subspan(4), *key);
    text.remove_prefix(4);
  }

  LineTokens tokens;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    std::size_t end = text.find("\r\n", pos);
    // Only CRLF ends a line, so a lone LF stays inside it; the last line may have no terminator.
    std::size_t next = end == std::string_view::npos ? text.size() : end + 2;
    if (end == std::string_view::npos) end = text.size();
    tokenizeLine(text.substr(pos, end - pos), tokens);
    pos = next;
    // Blank lines and lines whose first token begins with '/' are skipped but still counted in the
    // line numbers.
    if (tokens.empty() || tokens[0].front() == '/') continue;
    if (int rc = handler(tokens, lineNumber); rc != 0) return rc;
  }
  // After the last line the handler is called once more with no tokens and the next line number,
  // and what it returns is the result.
  tokens.count = 0;
  return handler(tokens, lineNumber + 1);
}

int readDefinitionFile(std::string_view name, const DefinitionLineHandler& handler,
                       std::optional<std::uint32_t> key) {
  FileManager& files = fileManager();
  const std::int64_t size = files.size(name);
  if (size < 0) return kDefinitionNotFound;
  std::vector<std::uint8_t> bytes;
  // A size too large to allocate is reported as kDefinitionOutOfMemory instead of throwing.
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return kDefinitionOutOfMemory;
  }
  const std::int64_t read = files.loadInto(name, bytes);
  if (read < 0) return kDefinitionNotFound;
  bytes.resize(static_cast<std::size_t>(read));
  return readDefinitionBytes(bytes, handler, key);
}

std::vector<std::uint8_t> scrambleDefinitionFile(std::string_view text, std::uint32_t key) {
  std::vector<std::uint8_t> out(sizeof kScrambledDefinitionTag + text.size());
  std::memcpy(out.data(), kScrambledDefinitionTag, sizeof kScrambledDefinitionTag);
  // For empty text the copy is skipped, since memcpy must not be given a null pointer even with a
  // size of 0.
  if (!text.empty())
    std::memcpy(out.data() + sizeof kScrambledDefinitionTag, text.data(), text.size());
  scrambleDefinitionBody(std::span(out).subspan(4), key);
  return out;
}

} // namespace kav::gamedata
