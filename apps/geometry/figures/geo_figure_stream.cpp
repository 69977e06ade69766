// The figure stream: the common record every figure writes first (type code,
// two bit groups, label) and the factories that turn a stored type code back
// into a figure of its class.
#include <memory>
#include <new>
#include <vector>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_factory.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "ui/data_stream.h"

namespace {

// The answer is 0 or 1, ready for a one-bit field. With word 0x0140, bits 6 and 8 give 1 and bit 7
// gives 0.
uint32_t Bit(uint16_t word, int bit) { return (word >> bit) & 1u; }

// Writes the group's fields, two-byte units, most significant bit first.
void WriteFirstGroup(BitWriter& bits, uint16_t state, uint16_t attributes) {
  // The widths below add up to 16 bits, so the group fills exactly one two-byte unit. Load reads
  // the same widths in the same order, and a change on one side alone would shift every later
  // field.
  bits.SetAlignment(2);
  bits.WriteBits(Bit(state, 0), 1);
  bits.WriteBits(Bit(state, 1), 1);
  bits.WriteBits((state >> 2) & 0xF, 4);
  bits.WriteBits((state >> 6) & 0x3, 2);
  bits.WriteBits(Bit(state, 8), 1);
  // Attribute bit 6 travels in the place of state bit 9, which WriteSecondGroup stores instead.
  bits.WriteBits(Bit(attributes, 6), 1);
  bits.WriteBits(Bit(state, 10), 1);
  bits.WriteBits(Bit(state, 11), 1);
  // Attribute bit 5 takes the place of state bit 12. That state bit has no field in either group,
  // so the bit form of Load leaves it clear.
  bits.WriteBits(Bit(attributes, 5), 1);
  // The top three state bits go as one number: state 0xA000 shifted right by 13 gives 5.
  bits.WriteBits((state >> 13) & 0x7, 3);
  bits.Align();
}

// The attribute part takes 16 bits and the four flags start another two-byte unit, which Align
// completes. The zeros hold the places of bits that are stored elsewhere or not at all, so that
// the fields after them keep their positions.
void WriteSecondGroup(BitWriter& bits, uint16_t state, uint16_t attributes, uint16_t flags) {
  bits.SetAlignment(2);
  for (int bit = 0; bit <= 4; ++bit) bits.WriteBits(Bit(attributes, bit), 1);
  // This is the place of attribute bit 5, already written in the first group; Load reads the bit
  // and ignores it.
  bits.WriteBits(0, 1);
  // State bit 9 stands where attribute bit 6 would be, the other half of the exchange made in the
  // first group.
  bits.WriteBits(Bit(state, 9), 1);
  bits.WriteBits(0, 1);  // attribute bits 7 and 8 are never stored
  bits.WriteBits(0, 1);
  bits.WriteBits(Bit(attributes, 9), 1);
  bits.WriteBits(Bit(attributes, 10), 1);
  bits.WriteBits(Bit(attributes, 11), 1);
  bits.WriteBits((attributes >> 12) & 0x7, 3);
  bits.WriteBits(Bit(attributes, 15), 1);
  // All four flags are written regardless of version, while Load takes the fourth only from
  // streams of version 3 on.
  for (int bit = 0; bit <= 3; ++bit) bits.WriteBits(Bit(flags, bit), 1);
  bits.Align();
}

// Keeps every figure the factories of one stream make until the stream
// ends: a figure read inside a record that then fails, or one that nothing
// kept, goes with the stream instead of staying behind.
struct MadeFigures {
  // These references are additional to those of a figure list, so a figure that a list has taken
  // in outlives this vector.
  std::vector<ShortRef> figures;
};

// Each factory is bound to one class, which is why the lambda ignores the type code it is called
// with. It captures made by value, so the shared store lives as long as some factory still holds
// it.
template <typename Figure>
void Register(DataStream& stream, uint32_t type, const std::shared_ptr<MadeFigures>& made) {
  stream.AddFactory(type, [made](uint32_t) -> StreamObject* {
    // When memory runs out the factory answers null and records nothing.
    GeoFigure* figure = new (std::nothrow) Figure;
    // The reference is taken before the stream gets the pointer, so the figure already has an
    // owner while its record is being read.
    if (figure) made->figures.emplace_back(figure);
    return figure;
  });
}

}  // namespace

// Writes the type code, the state, attribute and flag bits, and last the label. Load starts at the
// bits, so whoever reads the record must have consumed the type code before, to choose the
// factory. Derived classes call this first and append their own data.
void GeoFigure::Save(DataStream& stream) {
  stream.WriteInt32(static_cast<int32_t>(TypeCode()));
  // The bits that must not be stored are masked out before the branch, so that both forms leave
  // them clear.
  const uint16_t state = state_ & static_cast<uint16_t>(~kGeoStateTransient);
  const uint16_t attributes = attributes_ & static_cast<uint16_t>(~kGeoAttrNotStored);
  // Here the words keep their own bit order, while the other branch exchanges some attribute and
  // state bits. A reader therefore has to know which of the two forms it is given.
  if (StreamWriteNative()) {
    // In this computer's order the words are written as they are.
    stream.WriteInt16(static_cast<int16_t>(state));
    stream.WriteInt16(static_cast<int16_t>(attributes));
    stream.WriteInt16(static_cast<int16_t>(flags_ & kGeoFlagStored));
  } else {
    WriteFirstGroup(stream.BitOut(), state, attributes);
    // The flags go in unmasked because the group picks bits 0 to 3 itself.
    WriteSecondGroup(stream.BitOut(), state, attributes, flags_);
  }
  GetLabel().Save(stream);
}

// Reads what Save wrote after the type code and replaces the figure's stored bits and label. The
// record names no dependents, so the old dependents list and the constraint total are dropped
// first; linking figures to their parents is a separate step.
void GeoFigure::Load(DataStream& stream) {
  constraintTotal_ = 0;
  // The figure owns this list. The pointer is cleared at once so that nothing later reaches the
  // freed object.
  delete dependents_;
  dependents_ = nullptr;
  // Flags bit 3 (shaded) is stored from version 3 on.
  const bool shadedStored = stream.CurrentVersion() > 2;
  // All three start at zero because the bit form below only ORs bits in.
  uint16_t state = 0, attributes = 0, storedFlags = 0;
  if (StreamAnyNative()) {
    // The cast back to unsigned keeps the bit pattern: a stored 0xFFFF is read as -1 and becomes
    // 0xFFFF again.
    state = static_cast<uint16_t>(stream.ReadInt16());
    attributes = static_cast<uint16_t>(stream.ReadInt16());
    storedFlags = static_cast<uint16_t>(stream.ReadInt16());
  } else {
    BitReader& bits = stream.BitIn();
    bits.SetAlignment(2);
    state |= static_cast<uint16_t>(bits.ReadBits(1));
    state |= static_cast<uint16_t>(bits.ReadBits(1) << 1);
    // Each field is shifted back to where the writer took it from: a value of 10 here becomes
    // 0x28, state bits 3 and 5.
    state |= static_cast<uint16_t>(bits.ReadBits(4) << 2);
    state |= static_cast<uint16_t>(bits.ReadBits(2) << 6);
    state |= static_cast<uint16_t>(bits.ReadBits(1) << 8);
    attributes |= static_cast<uint16_t>(bits.ReadBits(1) << 6);
    state |= static_cast<uint16_t>(bits.ReadBits(1) << 10);
    state |= static_cast<uint16_t>(bits.ReadBits(1) << 11);
    attributes |= static_cast<uint16_t>(bits.ReadBits(1) << 5);
    state |= static_cast<uint16_t>(bits.ReadBits(3) << 13);
    bits.Align();
    bits.SetAlignment(2);
    for (int bit = 0; bit <= 4; ++bit) attributes |= static_cast<uint16_t>(bits.ReadBits(1) << bit);
    // Skips the zero written in the place of attribute bit 5, which has already come from the
    // first group.
    bits.ReadBits(1);
    state |= static_cast<uint16_t>(bits.ReadBits(1) << 9);
    bits.ReadBits(1);  // attribute bits 7 and 8: read and dropped
    bits.ReadBits(1);
    attributes |= static_cast<uint16_t>(bits.ReadBits(1) << 9);
    attributes |= static_cast<uint16_t>(bits.ReadBits(1) << 10);
    attributes |= static_cast<uint16_t>(bits.ReadBits(1) << 11);
    attributes |= static_cast<uint16_t>(bits.ReadBits(3) << 12);
    attributes |= static_cast<uint16_t>(bits.ReadBits(1) << 15);
    for (int bit = 0; bit <= 2; ++bit) storedFlags |= static_cast<uint16_t>(bits.ReadBits(1) << bit);
    // For an older version the bit is not read, and the Align below passes over the rest of the
    // unit.
    if (shadedStored) storedFlags |= static_cast<uint16_t>(bits.ReadBits(1) << 3);
    bits.Align();
  }
  // Bits that are never stored come back clear: the transient state bit and
  // attribute bits 7 and 8 (also when the words were read as they lie).
  state_ = state & static_cast<uint16_t>(~kGeoStateTransient);
  attributes_ = attributes & static_cast<uint16_t>(~kGeoAttrNotStored);
  const uint16_t taken = shadedStored ? kGeoFlagStored : static_cast<uint16_t>(kGeoFlagStored & ~kGeoFlagShaded);
  // Only the flags that the stream's version really stores are replaced; the others keep their
  // value. Reading a version 2 stream thus leaves the figure's shaded flag as it was.
  flags_ = static_cast<uint16_t>((flags_ & ~taken) | (storedFlags & taken));
  MbString label;
  label.Load(stream);
  SetLabel(label);
}

// Ties each stored type code to the class built for it. The codes are part of the file format and
// must agree with what the class's TypeCode gives Save. The order of the calls is not numeric and
// carries no meaning. Code 16, the one of the GeoGraphFigure base, gets no factory.
void GeoRegisterFigureFactories(DataStream& stream) {
  // One store serves all the factories. Once this function returns, only they keep it alive.
  const auto made = std::make_shared<MadeFigures>();
  Register<GeoArcFigure>(stream, 1, made);
  Register<GeoConicFigure>(stream, 2, made);
  Register<GeoCentreConicFigure>(stream, 3, made);
  Register<GeoFreeCircleFigure>(stream, 4, made);
  Register<GeoCircleFigure>(stream, 5, made);
  Register<GeoLineFigure>(stream, 6, made);
  Register<GeoPointFigure>(stream, 7, made);
  Register<GeoSegmentFigure>(stream, 10, made);
  Register<GeoRayFigure>(stream, 11, made);
  Register<GeoPolygonFigure>(stream, 8, made);
  Register<GeoVectorFigure>(stream, 13, made);
  Register<GeoFunctionFigure>(stream, 17, made);
  Register<GeoTraceLocus>(stream, 18, made);
  Register<GeoPolarFigure>(stream, 19, made);
  Register<GeoParametricFigure>(stream, 20, made);
  Register<GeoTransformFigure>(stream, 21, made);
  Register<GeoTranslationFigure>(stream, 22, made);
  Register<GeoReflectionFigure>(stream, 23, made);
  Register<GeoRotationFigure>(stream, 24, made);
  Register<GeoDilationFigure>(stream, 25, made);
  Register<GeoRelation27>(stream, 27, made);
  Register<GeoRelation28>(stream, 28, made);
  Register<GeoRelation29>(stream, 29, made);
  Register<GeoEqualSidesAtVertex>(stream, 31, made);
  Register<GeoEqualSegments>(stream, 32, made);
  Register<GeoRelation33>(stream, 33, made);
  Register<GeoRelation34>(stream, 34, made);
  Register<GeoRelation36>(stream, 36, made);
  Register<GeoRelation37>(stream, 37, made);
  Register<GeoRelation38>(stream, 38, made);
  Register<GeoRelation39>(stream, 39, made);
  Register<GeoRelation40>(stream, 40, made);
  Register<GeoRelation41>(stream, 41, made);
  Register<GeoTripleConstraintB>(stream, 42, made);
  Register<GeoSidedTripleConstraint>(stream, 43, made);
  Register<GeoTripleConstraint>(stream, 44, made);
  Register<GeoRelation46>(stream, 46, made);
  Register<GeoRelation48>(stream, 48, made);
  Register<GeoRelation49>(stream, 49, made);
  Register<GeoRelation50>(stream, 50, made);
  Register<GeoOwningTripleConstraint>(stream, 51, made);
  Register<GeoRelation53>(stream, 53, made);
  Register<GeoPairConstraint>(stream, 54, made);
  Register<GeoRelation55>(stream, 55, made);
  Register<GeoRelation56>(stream, 56, made);
  Register<GeoRelation60>(stream, 60, made);
  Register<GeoMeasureBox>(stream, 57, made);
  Register<GeoTextBox>(stream, 58, made);
  Register<GeoExpressionBox>(stream, 15, made);
  Register<GeoMathTextBox>(stream, 59, made);
  Register<GeoFocusConicFigure>(stream, 61, made);
  Register<GeoRelation62>(stream, 62, made);
  Register<GeoRelation63>(stream, 63, made);
}
