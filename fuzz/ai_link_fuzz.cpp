// The AI Link's request handling on arbitrary requests (the first four bytes
// are the editor's clock, the rest the request as the socket gives it): the
// reply is always one of the wire forms, only "ok posted" queues a command,
// nothing but a request free of control bytes is ever served, and edits only
// ever name live items that are not rulers or map tiles.
// Run with -dict=fuzz/ai_link.dict.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "mission/document.h"
#include "platform/local_link.h"
#include "tools/ai_link.h"

using namespace kav;
using tools::ailink::Posted;

namespace {

class Editor final : public tools::ailink::LinkHost {
 public:
  Editor() : doc(std::make_unique<mission::MissionDocument>()) {
    doc->addItem(1001, 65536, 65536, 0);
    doc->items[0].id = 12;
    doc->addItem(0, 0, 0, 0);
    doc->items[1].id = 13;
    doc->items[1].item_class = mission::kClassUtility;
  }
  int processId() override { return 1; }
  int currentPage() override { return 0; }
  mission::MissionDocument& document() override { return *doc; }
  bool modified() override { return false; }
  bool busy() override { return isBusy; }
  bool closeExportLog() override { return false; }
  void selectAlone(int index) override { check(index); }
  void moveSelection(std::int32_t, std::int32_t, std::int32_t) override { ++edits; }
  void turnSelection(int degrees) override {
    if (degrees <= 0 || degrees >= 360) __builtin_trap();
    ++edits;
  }
  std::optional<int> addItem(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t) override {
    ++edits;
    return 99;
  }
  void redraw() override {}
  void post(Posted) override { __builtin_trap(); } // the tick posts, never the handler

  void check(int index) {
    if (index < 0 || index >= doc->itemCount() || doc->items[static_cast<std::size_t>(index)].isUtility())
      __builtin_trap();
    ++edits;
  }

  std::unique_ptr<mission::MissionDocument> doc;
  bool isBusy = false;
  int edits = 0;
};

bool isReason(std::string_view reason) {
  for (std::string_view known : {"stale", "busy", "no such id", "pseudo item", "bad args",
                                 "add failed", "unknown command", "no log box"})
    if (reason == known) return true;
  return false;
}

bool valuesOnly(std::string_view text) {
  // " N N ..." with signed decimal numbers
  if (text.empty()) return true;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != ' ') return false;
    ++at;
    if (at < text.size() && text[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t now = 0;
  std::memcpy(&now, data, 4);
  std::string_view request(reinterpret_cast<const char*>(data + 4), size - 4);
  if (request.size() > platform::kLinkRequestMax) request = request.substr(0, platform::kLinkRequestMax);

  static Editor editor;
  editor.edits = 0;
  editor.isBusy = (data[0] & 1) != 0;
  const tools::ailink::Outcome outcome = tools::ailink::handleRequest(request, now, editor);
  const std::string& reply = outcome.reply;

  if (outcome.posted && reply != "ok posted") __builtin_trap();
  if (reply.rfind("err ", 0) == 0) {
    if (!isReason(std::string_view(reply).substr(4))) __builtin_trap();
    if (editor.edits != 0) __builtin_trap();
    return 0;
  }
  if (reply != "ok posted" && (reply.rfind("ok", 0) != 0 || !valuesOnly(std::string_view(reply).substr(2))))
    __builtin_trap();
  // Served: nothing but blanks and printable bytes before the line end.
  std::string_view body = request;
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.remove_suffix(1);
  for (unsigned char c : body)
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  return 0;
}
