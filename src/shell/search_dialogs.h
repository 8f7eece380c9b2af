#pragma once
// The commands of Search Items (40022), Integrity Check (123), About (40006)
// and Global Replace (40025): each builds its dialog model over the current
// page and runs it through the platform.

namespace kav::shell {

class Application;

// Installs the four handlers. Search Items' choices live as long as the
// handlers, that is from the main window's creation to the end of the run.
void installSearchDialogs(Application& app);

} // namespace kav::shell
