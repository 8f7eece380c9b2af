#pragma once
// The command dispatcher: every menu item, control, key and panel command arrives
// here by number and becomes an operation of the shell or of another part. A
// number it does not know does nothing.

namespace kav::shell {

class Application;

class Dispatcher {
 public:
  explicit Dispatcher(Application& app) : m_app(app) {}

  // Carries out one command; true when the number is one the dispatcher knows.
  bool dispatch(int command);

  // The view-flag bit a toggle command flips, or -1.
  static int viewFlagBit(int command);

 private:
  void clearPage();
  void toggleViewFlag(int command, int bit);
  void setMapMode(int mode);
  void setViewBy(int viewBy);
  void changeGridSize(int command);

  Application& m_app;
};

} // namespace kav::shell
