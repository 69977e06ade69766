// ObjectManager: the root of the object tree and the owner of the input
// state, the modal stack and the toolkit clipboard.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_object.h"

class ClipItem;
class MbString;
class UiWindow;
struct Brush;

// Dispatch (the routing of a message taken from the queue):
// - a message with a target goes to its target;
// - pen messages (9 to 13) go to the top input owner when there is one; else
//   a pen down goes to the object HitTest finds, which becomes the pressed
//   object (when a pop-up holds the input temporarily and that object lies in
//   no pop-up, the temporary input ends first); pen moves and pen up go to
//   the pressed object (a move that leaves its clip rect sends it message 19
//   and clears it; pen up clears it); a pen message with no receiver is
//   dropped;
// - key messages (31) and other untargeted messages go to the input target
//   as it stands (a temporary one included), else to the manager;
// the result is the receiving handler's.
// The manager's own handler: 40 focus request (FocusObject of the payload
// object), 3 deletes its source, the rest as UiObject's. Drawing paints the
// screen's background (colour 0) where no child covers it.
class ObjectManager : public UiObject {
 public:
  static constexpr int kMaxOwners = 8;
  static constexpr int kMaxModal = 8;

  // The manager's window rect is the screen.
  explicit ObjectManager(const UiRect& screen);
  ~ObjectManager() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  int16_t Dispatch(UiMessage& message);

  void SetFocus(UiObject* object);
  void MoveFocus(UiObject* object);
  void FocusObject(UiObject* object);
  void RequestFocus(UiObject* object);
  void AddTopLevel(UiObject* object, bool redraw);
  void GiveFocus(UiObject* object);
  // The first of first and its next siblings on the focus chain gets message
  // 17; its answer, or 2 when none is on the chain.
  int16_t ClearFocusChain(UiObject* first);
  void PushInputOwner(UiObject* object);
  void PopInputOwner(UiObject* object);
  UiObject* TopInputOwner() const { return ownerCount_ ? owners_[ownerCount_ - 1] : nullptr; }
  // Whether object lies under window: outside it and in no top-level window in front of it
  // (everything outside a window not yet shown lies under it).
  bool LiesUnder(const UiObject* object, const UiObject* window) const;
  // Ends the hold on the pen of whatever lies under window: a press under it ends as if the
  // pen were lifted where it was last (its owner or pressed object gets the release), and an
  // input owner under it that keeps the pen after that gives it up.
  void EndPenHoldsUnder(const UiObject* window);
  void TakeInputTemporarily(UiObject* object);
  bool EndTemporaryInput();
  // While a pop-up (an open menu, a drop-down list) holds the input for the moment.
  bool HoldsInputTemporarily() const { return savedTarget_ != nullptr; }
  // Ends a temporary input first.
  UiObject* GetInputTarget();
  // The input target as it stands (no temporary input ended).
  UiObject* CurrentInputTarget() const { return inputTarget_; }
  UiObject* FirstNonPopupChild() const;
  void PushModal(UiObject* window);
  UiObject* PopModal();
  int ModalDepth() const { return modalDepth_; }
  // The windows whose modal runs are under way, the innermost last: a press that lands under
  // the innermost one, where it takes no pen, reaches nothing (a pop-up of the window that
  // folds on a press outside it and passes the press on must not act on what lies under it).
  void PushModalWindow(UiWindow* window);
  void PopModalWindow(UiWindow* window);
  // Forgets every reference to object and what lies inside it.
  void ForgetObject(UiObject* object);
  // The deepest visible, pen-taking object under point, or root.
  static UiObject* HitTest(UiObject* root, UiPoint point);

  void SetClipboardItem(ClipItem* item, bool offerToHost);
  void SetClipboardText(const char* text);
  ClipItem* GetClipboardItem();
  void GetClipboardText(MbString* out);
  void SwapInClipboardItem(ClipItem* item, ClipItem** old);
  void SwapClipboardText(const char* text, ClipItem** old);
  void RestoreClipboardItem(ClipItem** holder);
  void ClearClipboard();
  void ImportHostText();
  // Text from the host's clipboard, made the item when the clipboard is next used.
  void SetPendingHostText(const char* text);

  UiObject* TextReceiver() const { return textReceiver_; }
  void SetTextReceiver(UiObject* object) { textReceiver_ = object; }
  UiObject* PressedObject() const { return pressed_; }
  // Whether the pen is down, and where it was last, as the dispatched pen
  // messages tell.
  bool PenHeld() const { return penHeld_; }
  UiPoint PenPoint() const { return penPoint_; }
  // Forgets the object under the pressed pen (its press was cancelled).
  void ClearPressedObject() { pressed_ = nullptr; }
  UiObject* PenTarget() const { return penTarget_; }
  void SetPenTarget(UiObject* object) { penTarget_ = object; }
  int OwnerCount() const { return ownerCount_; }
  bool FocusRequested() const { return focusRequest_; }

 private:
  UiObject* savedTarget_ = nullptr;
  UiObject* textReceiver_ = nullptr;
  UiObject* penTarget_ = nullptr;
  UiObject* modal_[kMaxModal] = {};
  int modalDepth_ = 0;
  UiWindow* modalWindows_[kMaxModal] = {};
  int modalWindowCount_ = 0;
  UiObject* inputTarget_ = nullptr;
  UiObject* targetBeforeOwners_ = nullptr;
  UiObject* pressed_ = nullptr;
  UiObject* owners_[kMaxOwners] = {};
  std::string pendingHostText_;
  bool hasPendingHostText_ = false;
  int ownerCount_ = 0;
  bool focusRequest_ = false;
  bool penHeld_ = false;
  UiPoint penPoint_;
};

ObjectManager* UiGetObjectManager();
void UiSetFocus(UiObject* object);
void UiSetPenTarget(UiObject* object);
bool UiIsPenTarget(const UiObject* object);
// The toolkit's default brush: outline 1, fill 1, flags 0.
const Brush* UiGetSystemColours();
// The pending pair of strings (heap copies; a null text leaves its entry empty).
void UiSetStringPair(const char* first, const char* second);
const char* UiGetFirstString();
const char* UiGetSecondString();
// The host's clipboard offer; the toolkit's item is not offered anywhere here.
int HostOfferClipboard(ClipItem* item);
