// The program command table and the handlers that only skip their statement.
#include "program/prg_command_table.h"

#include "program/prg_define.h"

#include <array>

#include "numtext/prgcomm.h"
#include "program/prg_commands.h"
#include "program/prg_run_state.h"
#include "program/prg_scan.h"

namespace {

constexpr int kErrNotBuilt = 104;

PrgCommandHandler gVariableCommands[kPrgVariableCommandCount] = {};

template <int Index>
int PrgVariableCommand(const char** position) {
  const PrgCommandHandler handler = gVariableCommands[Index];
  return handler ? handler(position) : PrgLeastCommand(position);
}

constexpr std::array<PrgCommandHandler, kPrgCommandCount> kTable = {
    PrgCircle,  // E829 Circle
    PrgClrGraph,  // E82A ClrGraph
    PrgCls,  // E82B Cls
    PrgPlot,  // E82C Plot
    PrgSkipStatement,  // E82D skipped
    PrgDispFTable,  // E82E DispFTable
    PrgDispSeqTbl,  // E82F DispSeqTbl
    PrgDispSmryTbl,  // E830 DispSmryTbl
    PrgDistance,  // E831 Distance
    PrgZAuto,  // E832 ZAuto
    PrgDrawFTGCon,  // E833 DrawFTGCon
    PrgDrawFTGPlot,  // E834 DrawFTGPlot
    PrgDrawGraph,  // E835 DrawGraph
    PrgDrawSeqCon,  // E836 DrawSeqCon
    PrgDrawSeqPlt,  // E837 DrawSeqPlt
    PrgDrawSeqEtrCon,  // E838 DrawSeqEtrCon
    PrgDrawSeqEtrPlt,  // E839 DrawSeqEtrPlt
    PrgGraphType,  // E83A GraphType
    PrgGTSelOff,  // E83B GTSelOff
    PrgGTSelOn,  // E83C GTSelOn
    PrgHorizontal,  // E83D Horizontal
    PrgInverse,  // E83E Inverse
    PrgLine,  // E83F Line
    PrgNormalLine,  // E840 NormalLine
    PrgPlotChg,  // E841 PlotChg
    PrgPlotOff,  // E842 PlotOff
    PrgPlotOn,  // E843 PlotOn
    PrgPTCross,  // E844 PTCross
    PrgPTDot,  // E845 PTDot
    PrgPTNormal,  // E846 PTNormal
    PrgPTSquare,  // E847 PTSquare
    PrgPTBrokenThck,  // E848 PTBrokenThck
    PrgPTThick,  // E849 PTThick
    PrgPxlChg,  // E84A PxlChg
    PrgPxlOff,  // E84B PxlOff
    PrgPxlOn,  // E84C PxlOn
    PrgRclGMem,  // E84D RclGMem
    PrgRclPict,  // E84E RclPict
    PrgRclVWin,  // E84F RclVWin
    PrgSeqSelOff,  // E850 SeqSelOff
    PrgSeqSelOn,  // E851 SeqSelOn
    PrgSeqType,  // E852 SeqType
    PrgSheetActive,  // E853 SheetActive
    PrgSheetName,  // E854 SheetName
    PrgSkipStatement,  // E855 skipped
    PrgStoGMem,  // E856 StoGMem
    PrgStoPict,  // E857 StoPict
    PrgStoVWin,  // E858 StoVWin
    PrgClearSheet,  // E859 ClearSheet
    PrgTangentLine,  // E85A TangentLine
    PrgText,  // E85B Text
    PrgVertical,  // E85C Vertical
    PrgSkipStatement,  // E85D skipped
    PrgViewWindow,  // E85E ViewWindow
    PrgSmryTSelOn,  // E85F SmryTSelOn
    PrgZFactor,  // E860 ZFactor
    PrgSkipStatement,  // E861 skipped
    PrgDraw3D,  // E862 Draw3D
    PrgSelOn3D,  // E863 SelOn3D
    PrgClearSheet3D,  // E864 ClearSheet3D
    PrgDispDfrTbl,  // E865 DispDfrTbl
    PrgSheetName3D,  // E866 SheetName3D
    PrgSheetActive3D,  // E867 SheetActive3D
    PrgViewWindow3D,  // E868 ViewWindow3D
    PrgLinearReg,  // E869 LinearReg
    PrgMedMedLine,  // E86A MedMedLine
    PrgQuadReg,  // E86B QuadReg
    PrgCubicReg,  // E86C CubicReg
    PrgQuartReg,  // E86D QuartReg
    PrgLogReg,  // E86E LogReg
    PrgExpReg,  // E86F ExpReg
    PrgAbExpReg,  // E870 abExpReg
    PrgPowerReg,  // E871 PowerReg
    PrgSinReg,  // E872 SinReg
    PrgLogisticReg,  // E873 LogisticReg
    PrgOneVariable,  // E874 OneVariable
    PrgTwoVariable,  // E875 TwoVariable
    PrgDispStat,  // E876 DispStat
    PrgStatGraph,  // E877 StatGraph
    PrgStatGraphSel,  // E878 StatGraphSel
    PrgSkipStatement,  // E879 skipped
    PrgSkipStatement,  // E87A skipped
    PrgSkipStatement,  // E87B skipped
    PrgSkipStatement,  // E87C skipped
    PrgSkipStatement,  // E87D skipped
    PrgSkipStatement,  // E87E skipped
    PrgSkipStatement,  // E87F skipped
    PrgSkipStatement,  // E880 skipped
    PrgSkipStatement,  // E881 skipped
    PrgSkipStatement,  // E882 skipped
    PrgSkipStatement,  // E883 skipped
    PrgSkipStatement,  // E884 skipped
    PrgSkipStatement,  // E885 skipped
    PrgSkipStatement,  // E886 skipped
    PrgSkipStatement,  // E887 skipped
    PrgSkipStatement,  // E888 skipped
    PrgSkipStatement,  // E889 skipped
    PrgSkipStatement,  // E88A skipped
    PrgSkipStatement,  // E88B skipped
    PrgSkipStatement,  // E88C skipped
    PrgSkipStatement,  // E88D skipped
    PrgSkipStatement,  // E88E skipped
    PrgSkipStatement,  // E88F skipped
    PrgSkipStatement,  // E890 skipped
    PrgDrawStat,  // E891 DrawStat
    PrgMultiSortA,  // E892 MultiSortA
    PrgMultiSortD,  // E893 MultiSortD
    PrgDispListEditor,  // E894 DispListEditor
    PrgSetSmryTable,  // E895 SetSmryTable
    PrgSkipStatement,  // E896 skipped
    PrgDefaultListEditor,  // E897 DefaultListEditor
    PrgOneSampleZTest,  // E898 OneSampleZTest
    PrgTwoSampleZTest,  // E899 TwoSampleZTest
    PrgOnePropZTest,  // E89A OnePropZTest
    PrgTwoPropZTest,  // E89B TwoPropZTest
    PrgOneSampleTTest,  // E89C OneSampleTTest
    PrgTwoSampleTTest,  // E89D TwoSampleTTest
    PrgLinRegTTest,  // E89E LinRegTTest
    PrgChiTest,  // E89F ChiTest
    PrgTwoSampleFTest,  // E8A0 TwoSampleFTest
    PrgOneWayANOVA,  // E8A1 OneWayANOVA
    PrgTwoWayANOVA,  // E8A2 TwoWayANOVA
    PrgOneSampleZInt,  // E8A3 OneSampleZInt
    PrgTwoSampleZInt,  // E8A4 TwoSampleZInt
    PrgOnePropZInt,  // E8A5 OnePropZInt
    PrgTwoPropZInt,  // E8A6 TwoPropZInt
    PrgOneSampleTInt,  // E8A7 OneSampleTInt
    PrgTwoSampleTInt,  // E8A8 TwoSampleTInt
    PrgNormPD,  // E8A9 NormPD
    PrgNormCD,  // E8AA NormCD
    PrgInvNorm,  // E8AB InvNorm
    PrgTPD,  // E8AC TPD
    PrgTCD,  // E8AD TCD
    PrgChiPD,  // E8AE ChiPD
    PrgChiCD,  // E8AF ChiCD
    PrgFPD,  // E8B0 FPD
    PrgFCD,  // E8B1 FCD
    PrgBinomialPD,  // E8B2 BinomialPD
    PrgBinomialCD,  // E8B3 BinomialCD
    PrgPoissonPD,  // E8B4 PoissonPD
    PrgPoissonCD,  // E8B5 PoissonCD
    PrgGeoPD,  // E8B6 GeoPD
    PrgGeoCD,  // E8B7 GeoCD
    PrgSkipStatement,  // E8B8 skipped
    PrgSkipStatement,  // E8B9 skipped
    PrgSetDispGCon,  // E8BA SetDispGCon
    PrgSetStatWinAuto,  // E8BB SetStatWinAuto
    PrgSetAxes,  // E8BC SetAxes
    PrgSetAxes3D,  // E8BD SetAxes3D
    PrgSetBG,  // E8BE SetBG
    PrgSkipStatement,  // E8BF skipped
    PrgSetCellWidth,  // E8C0 SetCellWidth
    PrgSetComplex,  // E8C1 SetComplex
    PrgSetCoord,  // E8C2 SetCoord
    PrgSetCoordOff3D,  // E8C3 SetCoordOff3D
    PrgSetCoordPol3D,  // E8C4 SetCoordPol3D
    PrgSetCoordRect3D,  // E8C5 SetCoordRect3D
    PrgSetDecimal,  // E8C6 SetDecimal
    PrgSetDegree,  // E8C7 SetDegree
    PrgSetDeriv,  // E8C8 SetDeriv
    PrgSetFix,  // E8C9 SetFix
    PrgSetFunc,  // E8CA SetFunc
    PrgSetGrid,  // E8CB SetGrid
    PrgDispQutTbl,  // E8CC DispQutTbl
    PrgSetLabel,  // E8CD SetLabel
    PrgSetLabel3D,  // E8CE SetLabel3D
    PrgSetLeadCursor,  // E8CF SetLeadCursor
    PrgSetNormal,  // E8D0 SetNormal
    PrgSetRadian,  // E8D1 SetRadian
    PrgSetReal,  // E8D2 SetReal
    PrgSetSci,  // E8D3 SetSci
    PrgSetSequence,  // E8D4 SetSequence
    PrgSetSimulGraph,  // E8D5 SetSimulGraph
    PrgSetStandard,  // E8D6 SetStandard
    PrgDispDQTbl,  // E8D7 DispDQTbl
    PrgSetXDisp,  // E8D8 SetXDisp
    PrgOpenComPort38k,  // E8D9 communication
    PrgCloseComPort38k,  // E8DA communication
    PrgSkipStatement,  // E8DB skipped
    PrgSkipStatement,  // E8DC skipped
    PrgSkipStatement,  // E8DD skipped
    PrgSkipStatement,  // E8DE skipped
    PrgSkipStatement,  // E8DF skipped
    PrgSkipStatement,  // E8E0 skipped
    PrgSkipStatement,  // E8E1 skipped
    PrgDefaultSetup,  // E8E2 DefaultSetup
    PrgDispFibTbl,  // E8E3 DispFibTbl
    PrgSkipStatement,  // E8E4 skipped
    PrgSetTVariable,  // E8E5 SetTVariable
    PrgSkipStatement,  // E8E6 skipped
    PrgVariableCommand<0>,  // E8E7 DelFolder
    PrgVariableCommand<1>,  // E8E8 DelVar
    PrgVariableCommand<2>,  // E8E9 GetFolder
    PrgVariableCommand<3>,  // E8EA GetType
    PrgLocal,  // E8EB Local
    PrgVariableCommand<4>,  // E8EC Lock
    PrgVariableCommand<5>,  // E8ED MoveVar
    PrgVariableCommand<6>,  // E8EE NewFolder
    PrgVariableCommand<7>,  // E8EF Rename
    PrgVariableCommand<8>,  // E8F0 SetFolder
    PrgVariableCommand<9>,  // E8F1 Unlock
    PrgVariableCommand<10>,  // E8F2 CopyVar
    PrgVariableCommand<11>,  // E8F3 LockFolder
    PrgVariableCommand<12>,  // E8F4 UnlockFolder
    PrgRandSeed,  // E8F5 RandSeed
    PrgChrToNum,  // E8F6 ChrToNum
    PrgExpToStr,  // E8F7 ExpToStr
    PrgNumToChr,  // E8F8 NumToChr
    PrgStrJoin,  // E8F9 StrJoin
    PrgStrCmp,  // E8FA StrCmp
    PrgStrInv,  // E8FB StrInv
    PrgStrLeft,  // E8FC StrLeft
    PrgStrLen,  // E8FD StrLen
    PrgSkipStatement,  // E8FE skipped
    PrgSkipStatement,  // E8FF skipped
    PrgSkipStatement,  // E900 skipped
    PrgStrLwr,  // E901 StrLwr
    PrgStrMid,  // E902 StrMid
    PrgNumToStr,  // E903 NumToStr
    PrgStrRight,  // E904 StrRight
    PrgStrRotate,  // E905 StrRotate
    PrgStrShift,  // E906 StrShift
    PrgStrSrc,  // E907 StrSrc
    PrgStrUpr,  // E908 StrUpr
    PrgGetKey,  // E909 GetKey
    PrgGetPen,  // E90A GetPen
    PrgLocate,  // E90B Locate
    PrgInput,  // E90C Input
    PrgInputStr,  // E90D InputStr
    PrgInputFunc,  // E90E InputFunc
    PrgPrint,  // E90F Print
    PrgClrText,  // E910 ClrText
    PrgDispText,  // E911 DispText
    PrgMessage,  // E912 Message
    PrgPrintNatural,  // E913 PrintNatural
    PrgSkipStatement,  // E914 skipped
    PrgReceive,  // E915 communication
    PrgSend,  // E916 communication
    PrgDefine,  // E917 Define
    PrgDrawConics,  // E918 DrawConics
    PrgSend,  // E919 communication
    PrgReceive,  // E91A communication
    PrgSetSmryTableQD,  // E91B SetSmryTableQD
    PrgSetDrawCon,  // E91C SetDrawCon
    PrgVariableCommand<13>,  // E91D Clear_a_z
    PrgSetDrawPlt,  // E91E SetDrawPlt
    PrgSendVar38k,  // E91F communication
    PrgReceive,  // E920 communication
    PrgDrawShade,  // E921 DrawShade
    PrgInvChiCD,  // E922 InvChiCD
    PrgInvTCD,  // E923 InvTCD
    PrgInvFCD,  // E924 InvFCD
    PrgInvBinomialCD,  // E925 InvBinomialCD
    PrgInvPoissonCD,  // E926 InvPoissonCD
    PrgInvGeoCD,  // E927 InvGeoCD
    PrgInvNorm,  // E928 InvNorm
    PrgSkipStatement,  // E929 skipped
    PrgSetGrad,  // E92A SetGrad
    PrgHypergeoPD,  // E92B hypergeoPD
    PrgHypergeoCD,  // E92C hypergeoCD
    PrgInvHypergeoCD,  // E92D invHypergeoCD
    PrgPmtBgn,  // E92E PmtBgn
    PrgPmtEnd,  // E92F PmtEnd
    PrgDateMode365,  // E930 DateMode365
    PrgDateMode360,  // E931 DateMode360
    PrgPeriodsAnnual,  // E932 PeriodsAnnual
    PrgPeriodsSemi,  // E933 PeriodsSemi
    PrgChiGOFTest,  // E934 ChiGOFTest
};

}  // namespace

const PrgCommandHandler* PrgCommandTable() { return kTable.data(); }

PrgCommandHandler PrgCommandFor(uint16_t token) {
  if (token < kPrgFirstTableToken || token > kPrgLastTableToken) return nullptr;
  return kTable[token - kPrgFirstTableToken];
}

int PrgSkipStatement(const char** position) {
  int kind = 0;
  *position += PrgScanStatement(*position, PrgRunState().dataEnd, kPrgScanStatement, &kind);
  return 0;
}

int PrgLeastCommand(const char** position) {
  PrgSkipStatement(position);
  return kErrNotBuilt;
}


void PrgSetVariableCommands(const PrgCommandHandler (*handlers)[kPrgVariableCommandCount]) {
  for (int i = 0; i < kPrgVariableCommandCount; ++i) gVariableCommands[i] = handlers ? (*handlers)[i] : nullptr;
}

PrgCommandHandler PrgGetVariableCommand(int index) {
  return index >= 0 && index < kPrgVariableCommandCount ? gVariableCommands[index] : nullptr;
}
