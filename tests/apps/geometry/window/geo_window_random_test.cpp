// Random pen, key, timer and command input on the geometry window (fixed seeds, under the
// sanitizers in CI): every tool and every command of the menus and buttons meet half-built
// figures, drags and dialogs; afterwards the window still draws and its document is saved
// and read back.
#include <gtest/gtest.h>

#include <random>

#include "geo_tool_fixture.h"
#include "math2d/edit/clip_item.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

// The commands of the menus, the tool buttons and the bar (the file dialogs' Open and Save
// and the View Window dialog are driven elsewhere).
constexpr uint16_t kCommands[] = {
    1039, 3846, 2017, 2036, 2123, 2105, 2098, 2099, 2102, 2103, 2101, 2104, 2100, 2009, 2013, 2124, 2041, 2010,
    2011, 2012, 2014, 1026, 1027, 1028, 1030, 1029, 1914, 2114, 2112, 2113, 902,  914,  900,  901,  2134, 2016,
    2122, 2048, 2049, 2047, 2051, 2050, 2028, 2027, 2030, 2031, 2032, 2033, 2034, 2137, 2136, 2135, 2038, 2040,
    2271, 2194, 2214, 2196, 2197, 2200, 2203, 2204, 2207, 2211, 2213, 2037, 2132, 2131, 2130, 2111, 2106, 2107,
    2108, 2109, 2110, 2119, 2020, 2025, 2022, 2021, 2019, 2024, 2026, 2127, 2129, 2128, 2125, 2126, 2052, 2057,
    2059, 2060, 2063, 2066, 2067, 2068, 2070, 2073, 2074, 2076, 2077, 2086, 2133, 2015};

class GeoRandomTest : public GeoToolTest {
 protected:
  void Signal(uint16_t id, uint16_t signal) {
    UiMessage m;
    m.type = static_cast<uint16_t>(128 + 16 * id + signal);
    m.target = w;
    w->Message(m);
    Process();
  }
  void SelectSome(std::mt19937& rng) {
    GeoDocument* doc = w->Document();
    std::vector<GeoFigure*> all;
    for (GeoFigure* f = doc->Figures().First(); f; f = doc->Figures().Next()) all.push_back(f);
    if (all.empty()) return;
    for (GeoFigure* f : all) f->SetAttributeBits(kGeoAttrSelected, false);
    const int n = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int k = 0; k < n; ++k)
      all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]->SetAttributeBits(kGeoAttrSelected, true);
    doc->RefreshMeasurement();
  }
  void Step(std::mt19937& rng) {
    const UiRect& c = canvas->clientRect;
    std::uniform_int_distribution<int> px(c.left - 8, c.right + 8), py(c.top - 8, c.bottom + 8);
    switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
      case 0:
      case 1: Pen(kUiMsgPenDown, px(rng), py(rng)); break;
      case 2:
      case 3: Pen(kUiMsgPenMove, px(rng), py(rng)); break;
      case 4:
      case 5: Pen(kUiMsgPenUp, px(rng), py(rng)); break;
      case 6: {
        UiMessage m;
        m.type = std::uniform_int_distribution<int>(0, 1)(rng) ? kUiMsgPenEnter : kUiMsgPenLeave;
        m.target = w;
        m.SetPoint(UiPoint{static_cast<int16_t>(px(rng)), static_cast<int16_t>(py(rng))});
        w->Message(m);
        Process();
        break;
      }
      case 7: {
        static constexpr int kChars[] = {'x', '+', '-', '=', 27, '5', 'a'};
        static constexpr int kKeys[] = {8, 600, 606, 607, 608, 609};
        if (std::uniform_int_distribution<int>(0, 1)(rng)) {
          canvas->Dispatch(PaneEvent{kPaneCharacter, kChars[std::uniform_int_distribution<int>(0, 6)(rng)], 0});
        } else {
          canvas->Dispatch(PaneEvent{kPaneKey, kKeys[std::uniform_int_distribution<int>(0, 5)(rng)], 0});
        }
        Process();
        break;
      }
      case 8: {
        UiMessage m;
        m.type = kUiMsgTimer;
        m.data = GeoWindow::kAnimationTimer;
        m.target = w;
        w->Message(m);
        Process();
        break;
      }
      case 9: {
        static constexpr uint16_t kTypes[] = {31, 33, 34, 35, 47};
        UiMessage m;
        m.type = kTypes[std::uniform_int_distribution<int>(0, 4)(rng)];
        m.SetCommand(std::uniform_int_distribution<int>(0, 1)(rng) ? 8 : 27);
        m.target = w;
        w->Message(m);
        Process();
        break;
      }
      default: {
        // A quarter of the commands find one to three figures selected and measured, as the
        // constructions, Shade and the animation commands want them.
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) SelectSome(rng);
        const uint16_t id = kCommands[std::uniform_int_distribution<size_t>(0, std::size(kCommands) - 1)(rng)];
        if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) BoxRecorder::answers = {kSysBoxOk};
        static constexpr const char* kAnswers[] = {"0", "0.5", "2", "25", "-3", nullptr};
        GeoDialogAnswer::Reset(kAnswers[std::uniform_int_distribution<int>(0, 5)(rng)]);
        if (id == 2116 || id == 2097 || id == 2121) {
          Signal(id, std::uniform_int_distribution<int>(0, 1)(rng) ? 9 : 10);
        } else {
          Command(id);
        }
        if (std::uniform_int_distribution<int>(0, 15)(rng) == 0) {
          static constexpr const char* kTyped[] = {"3", "a+", "@a1*2", "pq", ""};
          w->MeasureBox()->SetText(kTyped[std::uniform_int_distribution<int>(0, 4)(rng)]);
          Signal(2018, 13);
        }
        // What other windows leave on the clipboard, and copies put down at a tap.
        if (std::uniform_int_distribution<int>(0, 20)(rng) == 0) {
          static constexpr const char* kClips[] = {"x^2+y^2=4", "\"note\"", "{1,2}", "2x+3y=6", ""};
          frame->SetClipboard(new ClipTextItem(kClips[std::uniform_int_distribution<int>(0, 4)(rng)]));
        }
        if (std::uniform_int_distribution<int>(0, 30)(rng) == 0) {
          w->DuplicateAt(UiPoint{static_cast<int16_t>(px(rng) - c.left), static_cast<int16_t>(py(rng) - c.top)});
          Process();
        }
        break;
      }
    }
  }
};

TEST_F(GeoRandomTest, RandomInputLeavesTheWindowDrawableAndTheDocumentSaveable) {
  for (uint32_t seed : {11u, 23u, 106u, 1977u, 4242u, 90210u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    for (int i = 0; i < 2000; ++i) Step(rng);
    // Whatever tool is current, the pen's last stroke ends.
    Pen(kUiMsgPenUp, X(10), Y(10));
    UiGetMessageQueue()->SetQuitFlag(false);
    w->StopAnimation();
    w->Refresh();
    Process();
    std::string error;
    ASSERT_EQ(w->WriteStateVariable("rnd", "main", &error), 0) << error;
    const int figures = w->Document()->Figures().Count();
    McsVarReader in("rnd", "main", GeoWindow::kStateType);
    w->LoadState(in);
    EXPECT_FALSE(in.Failed()) << in.ErrorCode();
    EXPECT_EQ(w->Document()->Figures().Count(), figures);
    w->Refresh();
    Process();
  }
}

}  // namespace TLX_UNITY_ID
}  // namespace
