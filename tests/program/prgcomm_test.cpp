// The communication commands of programs in a real store: argument checks,
// the transfer area, the undefined local cleared by SendVar38k, the 38k port.
#include "numtext/prgcomm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/store_services.h"
#include "program_store_fixture.h"
#include "storage/mcs_folder.h"
#include "storage/numtext_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the communication commands on a store that holds a variable v and a transfer area, com_temp
// in @APLWORK. A send or receive whose argument is accepted still ends with kPrgErrCommunication
// here, so that code marks the point where argument checking has passed, while bad arguments give
// codes of their own. The tests then look at what each command did to the store: the transfer
// area, a local variable or the whole image. Tests may replace the store services and open the 38k
// port, and TearDown undoes both.
class PrgCommTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    const uint8_t number[12] = {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10};
    ASSERT_EQ(McsWriteVariable("main", "v", 1, 12, number), kMcsOk);
    // The transfer area has to exist beforehand, or its removal by Send could not be told from its
    // never having been there.
    ASSERT_EQ(McsWriteVariable("@APLWORK", "com_temp", 1, 12, number), kMcsOk);
  }
  void TearDown() override {
    McsInstallNumtextServices();
    PrgCloseComPort38kQuiet();
    ProgramStoreTest::TearDown();
  }
  // The command moves a local cursor over the arguments; the caller sees only the result code, not
  // how far it read.
  static int Run(int (*command)(const char**), const std::string& arguments) {
    const char* p = arguments.c_str();
    return command(&p);
  }
  static bool TransferAreaExists() { return !Bytes("@APLWORK", "com_temp").empty(); }
  // Copies the whole image, so a comparison notices a changed byte anywhere in the store and not
  // just in one variable.
  static std::vector<uint8_t> Image() { return {McsCurrentImage(), McsCurrentImage() + kMcsImageSize}; }
};

TEST_F(PrgCommTest, SendEndsWithCommunicationFailureAfterClearingTheTransferArea) {
  EXPECT_EQ(Run(PrgSend, "v"), kPrgErrCommunication);
  EXPECT_FALSE(TransferAreaExists());
  EXPECT_EQ(Run(PrgSend, "\xE4\x5F"), kPrgErrCommunication);  // list3
  EXPECT_EQ(Run(PrgSend, "list6"), kPrgErrCommunication);
  // A missing variable is sent from the current folder: the same failure.
  EXPECT_EQ(Run(PrgSend, "nothing"), kPrgErrCommunication);
}

TEST_F(PrgCommTest, ArgumentErrorsChangeNothing) {
  const char* const local = "loc";
  char level[9] = {};
  ASSERT_EQ(McsPushLocalFolder(level), kMcsOk);
  // Declared but given no value; the name alone is enough for Send to answer 43 and Receive 47.
  ASSERT_EQ(McsDeclareLocalVariable(local), kMcsOk);
  const struct {
    int (*command)(const char**);
    const char* what;
    std::string arguments;
    int code;
  } cases[] = {
      {PrgSend, "Send, no argument", "", 8},
      {PrgSend, "Send, blanks only", "  ", 8},
      {PrgSend, "Send, another system variable", "\xE4\x1A", 43},
      {PrgSend, "Send, a command name", "sin", 43},
      {PrgSend, "Send, a local name", "loc", 43},
      {PrgSend, "Send, a list element", "v[2]", 32},
      {PrgSend, "Send, a literal list", "{1,2}", 32},
      {PrgSend, "Send, a token with a path", "main\\list1", 109},
      {PrgSend, "Send, a folder into system", "system\\v", 109},
      {PrgReceive, "Receive, a local name", "loc", 47},
      {PrgReceive, "Receive, a matrix element", "v[1,2]", 32},
      {PrgReceive, "Receive, another system variable", "\xE4\x1A", 43},
      {PrgReceive, "Receive, no argument", "", 8},
      {PrgSendVar38k, "SendVar38k, a literal", "[[1]]", 32},
      {PrgSendVar38k, "SendVar38k, no argument", "", 8},
  };
  // Taken after the local folder is set up, so that only the commands under test can make a
  // difference.
  const auto before = Image();
  for (const auto& c : cases) EXPECT_EQ(Run(c.command, c.arguments), c.code) << c.what;
  EXPECT_TRUE(Image() == before);
}

TEST_F(PrgCommTest, ReceiveAndSendVar38kKeepTheTransferArea) {
  EXPECT_EQ(Run(PrgReceive, "v"), kPrgErrCommunication);
  EXPECT_EQ(Run(PrgReceive, "list1"), kPrgErrCommunication);
  EXPECT_EQ(Run(PrgSendVar38k, "v"), kPrgErrCommunication);
  // Unlike Send, which deletes com_temp, these commands leave the one from SetUp in place.
  EXPECT_TRUE(TransferAreaExists());
}

// An undefined local value goes out as 0: SendVar38k writes 0 into it.
TEST_F(PrgCommTest, SendVar38kClearsAnUndefinedLocal) {
  char level[9] = {};
  ASSERT_EQ(McsPushLocalFolder(level), kMcsOk);
  ASSERT_EQ(McsDeclareLocalVariable("loc"), kMcsOk);
  EXPECT_EQ(Run(PrgSendVar38k, "loc"), kPrgErrCommunication);
  // McsPushLocalFolder has written the name of the new folder into level, and the local is read
  // back from there.
  const auto value = Bytes(level, "loc");
  ASSERT_EQ(value.size(), 12u);
  DecimalNumber x;
  std::memcpy(x.bytes, value.data(), 12);
  // Checked before the zero test, so that the 12 bytes are known to be a finite number.
  EXPECT_EQ(BcdClassify(&x), kDecimalFinite);
  EXPECT_EQ(BcdIsZero(&x), 1);
}

// No folder to send from: neither resolution nor a current folder.
TEST_F(PrgCommTest, SendWithoutAnyFolderIsInsufficientMemory) {
  // Starts from a copy of the current services and replaces one entry, so all other store calls
  // keep working; TearDown installs the standard set again.
  NumStoreServices s = NumStore();
  s.getCurrentFolder = [](char*) { return 0x40; };
  NumSetStoreServices(&s);
  const auto before = Image();
  EXPECT_EQ(Run(PrgSend, "nothing"), 4);
  EXPECT_TRUE(Image() == before);
  EXPECT_EQ(Run(PrgSend, "v"), kPrgErrCommunication);  // found where it is read from
}

TEST_F(PrgCommTest, ComPort38kFlag) {
  EXPECT_EQ(PrgIsComPort38kOpen(), 0);
  EXPECT_EQ(Run(PrgOpenComPort38k, ""), 0);
  EXPECT_EQ(PrgIsComPort38kOpen(), 1);
  // The pointer gives access to the same state that PrgIsComPort38kOpen reports.
  EXPECT_EQ(*PrgComPort38kFlag(), 1);
  PrgCloseComPort38kQuiet();
  EXPECT_EQ(PrgIsComPort38kOpen(), 0);
  EXPECT_EQ(Run(PrgOpenComPort38k, "1"), 0);  // the parser's verdict is not used
  EXPECT_EQ(Run(PrgCloseComPort38k, ""), 0);
  EXPECT_EQ(PrgIsComPort38kOpen(), 0);
}

}}  // namespace
