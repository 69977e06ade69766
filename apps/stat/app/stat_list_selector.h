// The list and mark selectors of the statistics dialogs: one-line drop-down lists filled with
// the names of list1 to list6 and of the other lists the list editor's columns show (optionally
// "1", the frequency of one, in front, or the residual selector's "Off" and "On"), or with the
// four mark types. Item ids are the items' numbers in the full list, so that they stay the same
// when some items are left out.
#pragma once

#include <cstdint>

#include "ui/ui_item_list.h"

class StatListSelector : public UiDropDownList {
 public:
  static constexpr uint16_t kOffId = 5000;
  static constexpr uint16_t kOnId = 5001;

  // List names with folders shown and no list to select; exclusions: a zero-terminated array of
  // item ids (null for none). frontItems: 0 none, 1 "Off", 2 "Off" and "On" put before the
  // list names (the residual selectors; they start on "Off").
  StatListSelector(const UiRect& rect, uint16_t id, bool withOne, const uint16_t* exclusions, int preselect,
                   int frontItems = 0);
  // Selects the item of (folder, name), adding it when no other item names it.
  StatListSelector(const UiRect& rect, uint16_t id, const char* folder, const char* name, bool withOne,
                   bool showFolders, const uint16_t* exclusions);
  ~StatListSelector() override = default;

  void Fill(int preselect, bool withOne, const uint16_t* exclusions, const char* folder, const char* name,
            bool showFolders);
  // Splits the selected item's text into folder and name (9-byte buffers); a name that is the
  // text of a token becomes the token's two bytes. True when the item "1" is selected.
  bool ParseSelection(char* folder, char* name) const;
  // True when the selection names a list variable; both outputs are empty otherwise.
  bool GetSelection(char* folder, char* name) const;
  int AddedCount() const { return count_; }

 protected:
  // The mark selector's form.
  StatListSelector(const UiRect& rect, uint16_t id);
  void AddItem(const char* text, uint16_t itemId, bool atEnd);
  int16_t count_ = 0;
  int frontItems_ = 0;
  int height_ = 0;  // rows of the open list
};

// The same control with the mark types "square", "cross", "ldot" and "dot" (ids 1 to 4),
// the item of markType selected.
class StatMarkSelector : public StatListSelector {
 public:
  StatMarkSelector(const UiRect& rect, int markType, uint16_t id);
};

// Folds a drop-down list so that it unfolds to height rows: folding takes the unfolded height
// from the list's current rectangle, which a selection may already have shrunk.
void StatFoldList(UiDropDownList* list, int height);

// The residual list selector of the Set Calculation dialog: "Off" (index 0, chosen) and "On"
// in front of the list names, leaving out the items of exclusions (flags are not used).
StatListSelector* StaResidualListSelector(const UiRect& rect, uint16_t id, uint16_t flags,
                                          const uint16_t* exclusions);

// The list name detokenised, preceded by the folder and "\" when asked (list1 to list6 of
// "system" by their names alone): a shared buffer, valid until the next call.
const char* StatListDisplayName(const char* folder, const char* name, bool showFolder);
