#include "shell/page_models.h"

#include "gamedata/model_registry.h"
#include "mission/document_models.h"
#include "shell/application.h"
#include "text/textbin.h"

namespace kav::shell {
namespace {

ModelStatusSink& statusSink() {
  static ModelStatusSink sink;
  return sink;
}

} // namespace

void setModelStatusSink(ModelStatusSink sink) {
  statusSink() = std::move(sink);
}

void loadPageModels(Application& app, int index) {
  mission::ModelProgressFn progress;
  if (statusSink()) {
    progress = [](const mission::ModelLoadProgress& step) {
      ModelStatus status;
      status.caption = text::displayText("Dialog Message", "LOADINGMODELS");
      const std::string name(step.name);
      status.line = text::displayFormat("Dialog Message", "LOADING...", {name.c_str()});
      status.index = step.index;
      status.total = step.total;
      statusSink()(status);
    };
  }
  mission::loadDocumentModels(*app.page(index).document, app.catalogs().items,
                              gamedata::modelRegistry(), progress);
}

void releasePageModels(Application& app, int index) {
  const mission::MissionDocument* other = app.page(1 - index).document.get();
  mission::releaseDocumentModels(*app.page(index).document, app.catalogs().items,
                                 gamedata::modelRegistry(), std::span(&other, 1));
}

} // namespace kav::shell
