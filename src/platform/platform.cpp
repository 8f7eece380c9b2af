/*
 * Holds the process-wide Platform pointer and the helpers built on it. host() returns the
 * installed platform, or a ConsolePlatform made on first use while none is installed. setHost and
 * ScopedPlatform swap the pointer, and showMessage and ask wrap messageBox.
 */
#include "platform/platform.h"

#include "platform/console_platform.h"
#include "platform/fault.h"

namespace kav::platform {
namespace {

Platform* g_host = nullptr;

Platform& fallback() {
  static ConsolePlatform console;
  return console;
}

} // namespace

Platform& host() {
  return g_host ? *g_host : fallback();
}

void setHost(Platform* platform) {
  g_host = platform;
}

// Saves whatever was installed, not null, so nested scopes put back each earlier platform as they
// end in reverse order.
ScopedPlatform::ScopedPlatform(Platform& platform) : m_previous(g_host) {
  g_host = &platform;
}

ScopedPlatform::~ScopedPlatform() {
  g_host = m_previous;
}

std::string Platform::programFolder() {
  return writableProgramFolder();
}

void showMessage(std::string_view text, std::string_view caption) {
  host().messageBox({std::string(text), std::string(caption), Buttons::Ok, Icon::None});
}

std::string promptFilter(std::string_view description, std::string_view patterns) {
  std::string list(patterns);
  for (char& c : list)
    if (c == ';') c = ' ';
  std::string_view text = description;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // A trailing "( ... )" that holds a wildcard is the description's own copy
  // of the patterns.
  if (!text.empty() && text.back() == ')') {
    // Example: "Missions (*.mis)" with "*.mis;*.msn" becomes "Missions (*.mis *.msn)". A trailing
    // group with no '*' stays part of the description.
    const std::size_t open = text.rfind('(');
    if (open != std::string_view::npos && text.find('*', open) != std::string_view::npos) {
      text = text.substr(0, open);
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    }
  }
  std::string out(text);
  // Without patterns the trimmed description is returned alone, with no "()".
  if (list.empty()) return out;
  if (!out.empty()) out += ' ';
  return out + "(" + list + ")";
}

Answer ask(std::string_view text, std::string_view caption, Buttons buttons, Icon icon) {
  return host().messageBox({std::string(text), std::string(caption), buttons, icon});
}

} // namespace kav::platform
