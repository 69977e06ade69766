// Scripted answers to the modal dialogs of the graph window's tests: each entry gives the
// texts of the number fields (ids firstId up, 3000 unless a test sets it) and presses OK; with no entry left Cancel is
// pressed. Installed as the idle pump while a dialog runs.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_object.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

// The first field's text as each dialog showed it is kept, and the labels it holds.
struct DialogAnswers {
  static inline std::vector<std::vector<std::string>> answers;
  static inline std::vector<std::string> firstTexts;
  static inline std::vector<std::string> labels;
  static inline int shown = 0;
  static inline uint16_t firstId = 3000;

  static void CollectLabels(UiObject* o) {
    for (UiObject* c = o ? o->firstChild : nullptr; c; c = c->next) {
      if (auto* holder = dynamic_cast<UiTextHolder*>(c); holder && holder->Text() && c->id == 0)
        labels.push_back(holder->Text());
      CollectLabels(c);
    }
  }
  static void Pump() {
    ObjectManager* manager = UiGetObjectManager();
    auto* d = manager ? dynamic_cast<Dialog*>(manager->firstChild) : nullptr;
    if (!d || ++shown > 50) {
      UiSystemRequestQuit();
      return;
    }
    auto* first = dynamic_cast<UiStringField*>(d->Find(firstId, true));
    firstTexts.push_back(first ? first->TextString() : "");
    CollectLabels(d);
    UiMessage click;
    click.target = d;
    if (answers.empty()) {
      click.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * 1003 + 8);
    } else {
      const std::vector<std::string> texts = answers.front();
      answers.erase(answers.begin());
      for (size_t k = 0; k < texts.size(); ++k)
        if (auto* f = dynamic_cast<UiStringField*>(d->Find(static_cast<uint16_t>(firstId + k), true)))
          f->SetText(texts[k].c_str());
      click.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * 1002 + 8);
    }
    click.data = click.type == kUiMsgSignalBase + 16 * 1002 + 8 ? 1002 : 1003;
    UiGetMessageQueue()->Push(click);
  }
  static void Reset() {
    answers.clear();
    firstTexts.clear();
    labels.clear();
    shown = 0;
    firstId = 3000;
  }
};

