// The prompts' defaults: an operation run without a window, questions answered by cancelling.
#include "app/model/exchange_prompts.h"

namespace {

// The operation dialog of a run without a window: remembers how the outermost scope ended it.
class WindowlessOperation : public LinkOperationDialog {
 public:
  bool PumpPendingMessages() override { return true; }
  void ProgressStep() override {}
  void End(int result) override { result_ = result; }
  int Result() const { return result_; }

 private:
  int result_ = kOperationCancel;  // a work that never ended the dialog did not succeed
};

int RunWindowless(const std::function<void(LinkOperationDialog*)>& work) {
  WindowlessOperation dialog;
  work(&dialog);
  return dialog.Result();
}

}  // namespace

int ExchangePrompts::RunOperation(const std::function<void(LinkOperationDialog*)>& work) {
  return RunWindowless(work);
}

std::optional<std::string> ExchangePrompts::AskName(const std::string&, int,
                                                    const std::function<bool(const std::string&)>&) {
  return std::nullopt;
}

int ExchangeRunOperation(const std::function<void(LinkOperationDialog*)>& work) {
  ExchangePrompts* prompts = ExchangeCurrentPrompts();
  return prompts ? prompts->RunOperation(work) : RunWindowless(work);
}
