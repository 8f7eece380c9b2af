#pragma once
// Driving a modal dialog from a Qt test: the dialog runs its own event loop,
// so the test's steps are queued to run inside it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace kav::test {

inline QDialog* activeDialog() {
  return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

// Calls `open`, which shows a modal dialog and returns once it is closed, while
// `drive` works the dialog; a dialog left open is closed by a guard so that a
// fault fails the test instead of hanging it. Fails when no dialog opened.
inline void whileDialogRuns(const std::function<void()>& open,
                            const std::function<void(QDialog*)>& drive) {
  bool driven = false;
  QTimer::singleShot(0, [&] {
    QDialog* dialog = activeDialog();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return;
    driven = true;
    drive(dialog);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    while (QDialog* d = activeDialog()) d->done(QDialog::Rejected);
  });
  guard.start(10000);
  open();
  EXPECT_TRUE(driven);
}

} // namespace kav::test
