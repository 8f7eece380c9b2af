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

Answer ask(std::string_view text, std::string_view caption, Buttons buttons, Icon icon) {
  return host().messageBox({std::string(text), std::string(caption), buttons, icon});
}

} // namespace kav::platform
