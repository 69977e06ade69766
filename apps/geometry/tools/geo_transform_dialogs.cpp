// The transformation dialogs and their matrix fields.
#include "apps/geometry/tools/geo_transform_dialogs.h"

#include <algorithm>

#include "apps/geometry/tools/geo_dialogs.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kMsgError = 340;
constexpr int kMsgDegenerate = 2159;
constexpr int kMsgTransform = 1199;
constexpr int kMsgTranslation = 1200;
constexpr int kMsgRotationScale = 1193;
constexpr int kMsgSelectVector = 1382;
constexpr int kFieldLimit = 500;
// The panel's own buttons' look.
constexpr uint16_t kButtonStyle = 0x8080;

NodeRef Text(const MbString& text) { return NodeRef(new TextNode(text)); }

// Cells are given row by row and moved in. The grid is wrapped in a bracket node, the shape GridOf
// looks for when the field is read back.
NodeRef Matrix(int rows, int cols, std::vector<NodeRef>&& cells) {
  return NodeRef(new BracketNode(NodeRef(new MatrixGrid(std::move(cells), rows, cols))));
}

// The grid of a bracketed matrix of the size, or null.
MatrixGrid* GridOf(const NodeRef& node, int rows, int cols) {
  MathNode* n = node.Get();
  if (!n || n->Kind() != kNodeKindBracket) return nullptr;
  MathNode* inner = n->Content();
  if (!inner || inner->Kind() != kNodeKindMatrix) return nullptr;
  // The cast relies on the two kind tests above. The size is compared as well, so callers can
  // index the cells without testing the bounds again.
  auto* grid = static_cast<MatrixGrid*>(inner);
  return grid->Rows() == rows && grid->Cols() == cols ? grid : nullptr;
}

// A missing cell gives an empty text, which ReadNumber refuses because it has no digit.
MbString CellText(const MatrixGrid* grid, int row, int col) {
  const NodeRef cell = grid->GetCell(row, col);
  return cell.Get() ? cell->ToLinearText(nullptr) : MbString();
}

// A number and nothing else: digits, a point, signs and the handheld's own
// characters (its minus and exponent signs); letters make no number.
bool ReadNumber(const MbString& text, DecimalNumber* out) {
  // Signs and points pass the loop without counting, so "-" or "." alone is refused after it.
  bool digit = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text.Text()); *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      digit = true;
      continue;
    }
    // Every byte from 0x80 up passes, while "1x" fails at the x.
    if (*p != '.' && *p != '-' && *p != '+' && *p != ' ' && *p < 0x80) return false;
  }
  if (!digit) return false;
  DecimalNumber x;
  BcdFromText(text.Text(), &x);
  // The range is tested on the converted number, and *out is written only after it, so a refused
  // text leaves the caller's value alone.
  if (!x.IsBelowLimit()) return false;
  *out = x;
  return true;
}

// The fields hold only this rounded text, and OK reads the text back: an entry of 0.7071 shows as
// 0.707 and is read as 0.707.
MbString Rounded(const DecimalNumber& x) { return x.ToRoundedText(3); }

}  // namespace

NodeRef GeoBuildVectorNode(const GeoPoint& p) {
  std::vector<NodeRef> cells{Text(Rounded(p.x)), Text(Rounded(p.y))};
  return Matrix(2, 1, std::move(cells));
}

bool GeoReadVectorNode(const NodeRef& node, GeoPoint* p) {
  const MatrixGrid* grid = GridOf(node, 2, 1);
  DecimalNumber x, y;
  // The grid test must come first, as CellText dereferences the grid. Both numbers are parsed into
  // locals before *p changes.
  if (!grid || !p || !ReadNumber(CellText(grid, 0, 0), &x) || !ReadNumber(CellText(grid, 1, 0), &y)) return false;
  p->SetXY(x, y);
  return true;
}

// Either output may be null, and that part is then not built.
void GeoBuildMatrixNode(const GeoTransform& t, NodeRef* matrix, NodeRef* vector) {
  if (matrix) {
    std::vector<NodeRef> cells{Text(Rounded(t.M.m[0][0])), Text(Rounded(t.M.m[0][1])), Text(Rounded(t.M.m[1][0])),
                               Text(Rounded(t.M.m[1][1]))};
    *matrix = Matrix(2, 2, std::move(cells));
  }
  if (vector) {
    GeoPoint shift;
    // The third column of the matrix holds the translation.
    shift.SetXY(t.M.m[0][2], t.M.m[1][2]);
    *vector = GeoBuildVectorNode(shift);
  }
}

bool GeoReadMatrixNode(GeoTransform* t, const NodeRef& matrix, const NodeRef& vector) {
  const MatrixGrid* grid = GridOf(matrix, 2, 2);
  if (!grid || !t) return false;
  MbString texts[4];
  // A first pass over all four texts is needed because the meaning of a blank entry depends on the
  // others.
  bool allBlank = true;
  for (int i = 0; i < 4; ++i) {
    // Cells are taken by rows: i = 2 is row 1, column 0.
    texts[i] = CellText(grid, i / 2, i % 2);
    allBlank = allBlank && GeoIsBlankText(texts[i]);
  }
  DecimalNumber entries[4];
  for (int i = 0; i < 4; ++i) {
    if (GeoIsBlankText(texts[i])) {
      // Four blanks give 1, 0, 0, 1, the identity. With 2 and 3 on the diagonal and the rest
      // blank, the entries are 2, 0, 0, 3.
      entries[i] = DecimalNumber(allBlank && (i == 0 || i == 3) ? 1 : 0);
    } else if (!ReadNumber(texts[i], &entries[i])) {
      return false;
    }
  }
  GeoPoint shift;
  if (!GeoReadVectorNode(vector, &shift)) return false;
  GeoPoint u, v;
  // u and v are the rows of the matrix, not its columns, matching the cell order of
  // GeoBuildMatrixNode.
  u.SetXY(entries[0], entries[1]);
  v.SetXY(entries[2], entries[3]);
  int32_t singular = 0;
  // The result is built aside and copied to *t only when it is not singular, so every failure
  // leaves the caller's transform as it was.
  const GeoTransform made = GeoTransformFromMatrix(u, v, shift, &singular);
  if (singular) return false;
  *t = made;
  return true;
}

// The translation form has one vector field and the select button; the general form has the matrix
// in field 0 and the vector in field 1, the order GeoTransformDialogRun reads them in.
GeoTransformDialog::GeoTransformDialog(const GeoTransform& t, bool translation)
    : FieldDialog(1, 1, MsgGetText(translation ? kMsgTranslation : kMsgTransform), 0), translation_(translation) {
  FieldPanel* panel = Panel();
  const int width = clientRect.Width() - 7;
  auto field = [&](int16_t id, int height, const NodeRef& content) {
    auto* f = new MathEditControl(UiRect::Of(0, 0, width, height), false, id, false, 0, kFieldLimit, kFieldLimit);
    f->signalMask = kEditOptions;
    f->SetExpression(content, true);
    return f;
  };
  if (translation) {
    GeoPoint shift;
    shift.SetXY(t.M.m[0][2], t.M.m[1][2]);
    fields_[0] = field(1, 70, GeoBuildVectorNode(shift));
    panel->AddRow(nullptr, fields_[0], 0);
    const UiRect& c = panel->clientRect;
    auto* select = new UiPrompt(UiRect::Of(c.left + 2, c.bottom - 30, c.left + 71, c.bottom - 18),
                                MsgGetText(kMsgSelectVector), kSelectVectorId, kButtonStyle);
    // The button is as wide as its text in the font it draws with, framed by two pixels a side.
    if (UiScreen* screen = UiGetScreen()) {
      const int text = screen->TextWidth(select->Text(), select->GetFont(), -1);
      UiRect r = select->realRect;
      // The maximum means the button can grow but not shrink: a text 80 pixels wide asks for a
      // right edge at left + 83.
      r.right = static_cast<int16_t>(std::max<int>(r.right, r.left + text + 3));
      select->Resize(r);
    }
    // The qualified call runs UiObject's own Add whatever the panel defines, as the button is not
    // a field row.
    panel->UiObject::Add(select, false);
  } else {
    NodeRef matrix, vector;
    GeoBuildMatrixNode(t, &matrix, &vector);
    panel->AddRow(MsgGetText(kMsgRotationScale), nullptr, 0);
    fields_[0] = field(1, 30, matrix);
    panel->AddRow(nullptr, fields_[0], 0);
    panel->AddRow(MsgGetText(kMsgTranslation), nullptr, 0);
    fields_[1] = field(2, 30, vector);
    panel->AddRow(nullptr, fields_[1], 0);
    // The rows are laid out in the tall size, which then shrinks to them and the buttons.
    panel->LayoutFitWithButtons();
    // The layout and button calls below belong to the translation form alone.
    return;
  }
  panel->Layout();
  panel->AddOkCancel();
}

// On show the cursor goes into the first entry of the first field.
int16_t GeoTransformDialog::Message(UiMessage& m) {
  const int16_t result = FieldDialog::Message(m);
  // The base class handles the message first and its result is returned unchanged. The two
  // messages are queued in this order so that the field gets the focus before command 609.
  if (m.type == 8 && fields_[0]) {
    if (MessageQueue* q = UiGetMessageQueue()) {
      UiMessage focus;
      focus.type = kUiMsgFocusGained;
      focus.target = fields_[0];
      q->Push(focus);
      UiMessage down;
      down.type = kUiMsgCommand;
      down.SetCommand(609);
      down.target = fields_[0];
      q->Push(down);
    }
  }
  return result;
}

// Only 1002 changes *t. Other results, such as 1006 from the select button, pass through with *t
// untouched.
int GeoTransformDialogRun(GeoTransform* t, bool translation) {
  if (!t) return 1003;
  auto* dialog = new GeoTransformDialog(*t, translation);
  int result = dialog->RunModal(true, false);
  if (result == 1002) {
    bool read = false;
    if (translation) {
      GeoPoint v;
      read = GeoReadVectorNode(dialog->Field(0)->GetExpression(), &v);
      // The whole transform is replaced by a pure translation, so no linear part of the old one
      // remains.
      if (read) *t = GeoTransformTranslation(v);
    } else {
      // This writes *t itself, and only on success, so nothing has to be undone before the message
      // box.
      read = GeoReadMatrixNode(t, dialog->Field(0)->GetExpression(), dialog->Field(1)->GetExpression());
      if (!read) {
        SysMessageBox box;
        box.title = MsgGetText(kMsgError);
        box.text = MsgGetText(kMsgDegenerate);
        SysShowMessageBox(box);
      }
    }
    // An OK whose fields could not be read becomes 1003, so a caller that gets 1002 knows *t was
    // set.
    if (!read) result = 1003;
  }
  // The fields belong to the dialog, so their expressions are read before it is destroyed.
  dialog->Destroy(dialog);
  return result;
}
