#pragma once
// The models of a page's items: released before another mission is read into
// the page (keeping what the other page still shows) and loaded after it, with
// the status window's texts for each model while they load.

#include <functional>
#include <string>

namespace kav::shell {

class Application;

// What the status window shows while models load: its caption
// ("Dialog Message"/"LOADINGMODELS"), the line for the model being loaded
// ("Dialog Message"/"LOADING..." with its name), and how far the load is.
struct ModelStatus {
  std::string caption;
  std::string line;
  int index = 0; // the model being loaded, from 0
  int total = 0; // models to load
};
using ModelStatusSink = std::function<void(const ModelStatus&)>;

// The front end's status window ("Dialog Message"/"STATUSDIALOG"); without
// one, models load without showing anything.
void setModelStatusSink(ModelStatusSink sink);

// Loads the models page `index`'s items need, telling the status sink.
void loadPageModels(Application& app, int index);
// Releases the models of page `index`'s items that the other page does not use.
void releasePageModels(Application& app, int index);

} // namespace kav::shell
