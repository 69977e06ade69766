// The template keys of the math edit control: each known command code builds
// its template around the selection, or around an empty slot, and puts the
// cursor into the slot the user fills next.
#include <memory>

#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/template_factory.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "math2d/edit/screen_update.h"
#include "ui/app_frame.h"
#include "ui/ui_screen.h"

// Turns a template key into an edit of the expression tree. A command code selects a factory, and
// OnCommand passes it to InsertTemplate, which saves the undo state, wraps the selection or fills
// the cursor's place, and normalises fonts. The changed tree must then pass a limit check and,
// once laid out, a drawing check. A refusal restores the saved state; otherwise the edit is
// finished and the parent is told where the work happened.
std::unique_ptr<TemplateFactory> TemplateFactoryForCode(int code) {
  switch (code) {
    case 3862: return std::make_unique<ExpFactory>();
    case 3863: return std::make_unique<FractionFactory>(true);
    case 3864: return std::make_unique<SmallSecondFactory<DerivativeNode>>();
    case 3865: return std::make_unique<IntegralFactory>();
    case 3866: return std::make_unique<LimitFactory>();
    case 3867: return std::make_unique<MatrixFactory>(2, 2);
    case 3868: return std::make_unique<MatrixFactory>(2, 1);
    case 3869: return std::make_unique<EnclosureFactory<ParenNode>>();
    case 3870: return std::make_unique<EnclosureFactory<AbsNode>>();
    // Both codes build the same power template, so a change here alters two commands.
    case 3871:
    case 3880: return std::make_unique<EnclosureFactory<PowerNode>>();
    case 3872: return std::make_unique<SumFactory>(true);
    case 3873: return std::make_unique<RootFactory>();
    case 3874: return std::make_unique<SystemFactory>(2);
    case 3875: return std::make_unique<EnclosureFactory<SqrtNode>>();
    case 3876: return std::make_unique<SumFactory>(false);
    case 3877: return std::make_unique<MatrixFactory>(1, 2);
    case 3878: return std::make_unique<SmallSecondFactory<LogBaseNode>>();
    case 3879: return std::make_unique<EnclosureFactory<BraceNode>>();
    case 3890: return std::make_unique<TransformFactory>(kNodeKindFourier);
    case 3891: return std::make_unique<TransformFactory>(kNodeKindInvFourier);
    case 3892: return std::make_unique<TransformFactory>(kNodeKindLaplace);
    case 3893: return std::make_unique<TransformFactory>(kNodeKindInvLaplace);
    case 3894: return std::make_unique<EnclosureFactory<HeavisideNode>>();
    case 3895: return std::make_unique<EnclosureFactory<DeltaNode>>();
    case 3896: return std::make_unique<SmallSecondFactory<DeltaDerivativeNode>>();
    case 3897: return std::make_unique<EnclosureFactory<GammaNode>>();
    case 3898: return std::make_unique<NthDerivativeFactory>();
    case 3899: return std::make_unique<PiecewiseFactory>(2);
    default: return nullptr;
  }
}

namespace {

// Rows, columns and pairs hand their flag down; any other node with
// children is a template, inside which texts always take the plain font.
class FontNormaliser : public NodeVisitor {
 public:
  explicit FontNormaliser(bool flag) : flag_(flag) {}
  // The node itself is tested under its parent's flag, and only its children see the new one.
  // Restoring the flag afterwards keeps siblings apart: with a false flag, a row of text,
  // parentheses and text changes only the text inside the parentheses.
  int32_t Visit(MathNode* node) override {
    const bool saved = flag_;
    Test(node);
    const int kind = node->Kind();
    if (kind != kNodeKindRow && kind != kNodeKindColumn && kind != kNodeKindPair) flag_ = true;
    node->ForEachChild(this);
    flag_ = saved;
    return 0;
  }
  // The kind is checked before the cast, which relies on number nodes also being TextNodes.
  int32_t Test(MathNode* node) override {
    const int kind = node->Kind();
    if (flag_ && (kind == kNodeKindText || kind == kNodeKindNumber)) static_cast<TextNode*>(node)->SetAltFont(false);
    return 0;
  }

 private:
  bool flag_;
};

}  // namespace

// With kKeepTextFonts set the walk starts with a false flag, so top-level text keeps its font and
// only text inside templates is reset. Otherwise all text and numbers are reset.
void MathEditControl::NormaliseFonts(MathNode* tree) const {
  if (!tree) return;
  FontNormaliser normaliser((state & kKeepTextFonts) == 0);
  normaliser.Visit(tree);
}

// The result is 0 only for a code without a factory. A known code counts as used even when
// InsertTemplate changes nothing.
int MathEditControl::OnCommand(const InputRecord& input) {
  std::unique_ptr<TemplateFactory> factory = TemplateFactoryForCode(input.code);
  if (!factory) return 0;
  InsertTemplate(*factory);
  return 1;
}

void MathEditControl::InsertTemplate(TemplateFactory& factory) {
  if (!AcceptsEdits() || !root.Raw()) return;
  ScreenUpdate update(this);
  // The old area is invalidated now because root->bounds describes the new tree once Relayout has
  // run.
  Invalidate(root->bounds);
  // This must precede the first change to the tree: the refusal branch below restores from
  // undoSnapshot.
  SaveUndoStateAndRegister();
  const NodePosition before = cursor;
  if (selectionShown) {
    DrawSelection(false);
  } else if (cursorShown) {
    HideCursorGlyph();
  }
  // The factory receives pointers to both flags and both positions and may switch between
  // selection and cursor, so the flags are tested afresh afterwards.
  factory.PrepareSelection(root.Get(), &selectionShown, &selection, &cursorShown, &cursor);
  if (selectionShown) {
    NodeRef content = selection.Copy();
    content.Replace();
    NodePosition inContent(content, 0);
    content = content->ConvertText(&inContent, 0);
    // The content was copied above, so the original can now be deleted. DeleteSelection also
    // updates the cursor, which then serves as the insertion point for the template.
    const NodeSelection sel = selection;
    root = root->DeleteSelection(&sel, &cursor);
    factory.SetContent(content);
    // The factory writes the next cursor place to target. It is kept apart from cursor, which
    // still marks the insertion point until InsertNode is done.
    NodePosition target;
    NodeRef made = factory.Insert(&target, &cursorShown, &selection, &selectionShown);
    NodePosition at = cursor;
    root = root->InsertNode(&at, &made);
    cursor = target;
    SetModeNow(new EditMode(EditMode::kTyping, 0, 0));
    pendingMode.Release();
  } else if (cursorShown) {
    NodePosition target;
    NodeRef made = factory.Insert(&target, &cursorShown, &selection, &selectionShown);
    NodePosition at = cursor;
    root = root->InsertNode(&at, &made);
    cursor = target;
  } else {
    return;
  }
  cursorShown = true;
  selectionShown = false;
  NormaliseFonts(root.Get());
  bool refused = CheckLimits();
  if (!refused) {
    if (IsMultiLine() && wrapWidth > 0) Wrap();
    Relayout();
    refused = CheckDrawable();
  }
  if (refused) {
    // The key leaves the expression as it was.
    RestoreState(undoSnapshot, false, true);
    Redraw();
    return;
  }
  AfterEdit();
  caretLine = cursor.CursorBox();
  UiObject* parentObject = parent;
  // Ordinal 0 has no predecessor, so no message goes out. With ordinal 3, the parent gets the
  // bounds of node 2, moved from client to screen coordinates.
  const int32_t ordinal = root->NodeOrdinal(cursor.node.Get());
  MathNode* previous = ordinal > 0 ? root->NodeAtOrdinal(ordinal - 1) : nullptr;
  if (parentObject && previous) {
    UiRect box = previous->bounds;
    box.Offset(clientRect.left, clientRect.top);
    UiMessage m;
    m.type = 59;
    m.target = parentObject;
    m.SetRect(box);
    parentObject->Message(m);
  }
  if (!(cursor == before)) NotifyCursorMoved(0);
  Redraw();
}
