// The example virtual handheld file of resources/examples: it loads, holds the variables its
// tool makes, and is what the tool writes today; simulated handhelds start from it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/exchange/device_discovery.h"
#include "link/image_entries.h"
#include "link/sim_handheld.h"
#include "storage/mcs_image.h"
#include "storage/store_lock.h"
#include "storage/virtual_image.h"
#include "window_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

const std::string& ExampleFile() { return ExampleImageFile(); }

// The variables of main memory, "folder\name" to type and bytes.
using Variables = std::map<std::string, std::pair<int, ByteVector>>;

Variables VariablesOf(VirtualImage& image) {
  Variables out;
  // The user's folder "main"; the handheld's own folders are not the example's.
  for (const ImageEntryRow& folder : {ImageEntryRow{"main"}}) {
    std::vector<ImageEntryRow> rows;
    if (!ImageListMainMemory(image, folder.name, &rows)) continue;
    for (const ImageEntryRow& row : rows) {
      ByteVector data;
      EXPECT_TRUE(ImageReadVariable(image, folder.name, row.name, &data)) << row.name;
      out[folder.name + "\\" + row.name] = {row.type, data};
    }
  }
  return out;
}

Variables FileVariables(const std::string& path) {
  VirtualImage image;
  McsImageSelection keep;
  EXPECT_EQ(image.LoadFromFile(path.c_str()), 1) << path;
  Variables variables = VariablesOf(image);
  image.Discard();
  return variables;
}


TEST(ExampleImageTest, TheShippedFileHoldsAVariableOfEachCommonKindAndIsWhatTheToolWrites) {
  const Variables shipped = FileVariables(ExampleFile());
  // A number, a list, a matrix, an expression and a program, in "main", each of its own type.
  std::string names;
  for (const auto& [name, variable] : shipped) names += name + " ";
  const std::map<std::string, int> kinds = {
      {"main\\num", kMcsTypeNumber}, {"main\\fib", kMcsTypeList}, {"main\\mat", kMcsTypeMatrix},
      {"main\\poly", 18 /* expression */}, {"main\\hello", 71 /* program */}};
  for (const auto& [name, type] : kinds) {
    const auto found = shipped.find(name);
    if (found == shipped.end()) {
      ADD_FAILURE() << name << " not among " << names;
      continue;
    }
    EXPECT_EQ(found->second.first, type) << name;
    EXPECT_FALSE(found->second.second.empty()) << name;
  }
  EXPECT_EQ(shipped.size(), kinds.size()) << names;

  // The tool writes the same variables today: a change of the format shows here.
  QTemporaryDir folder;
  const QString fresh = folder.filePath(QStringLiteral("fresh.vtb"));
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedChannels);
  tool.start(QStringLiteral(TLX_EXAMPLE_TOOL), {fresh});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(tool.exitCode(), 0);
  EXPECT_EQ(FileVariables(fresh.toStdString()), shipped);

  // Without its argument the tool says how to call it and writes nothing.
  QProcess bare;
  bare.start(QStringLiteral(TLX_EXAMPLE_TOOL), {});
  ASSERT_TRUE(bare.waitForFinished(60000));
  EXPECT_EQ(bare.exitCode(), 2);
}

TEST(ExampleImageTest, SimulatedHandheldsStartFromTheNamedFileOrEmpty) {
  const Variables shipped = FileVariables(ExampleFile());
  std::string error;
  std::unique_ptr<SimulatedHandhelds> made = MakeSimulatedHandhelds(2, ExampleFile(), &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(made->handhelds.size(), 2u);
  for (auto& handheld : made->handhelds) {
    McsStoreLock lock;
    EXPECT_EQ(VariablesOf(handheld->OwnMemory().Image()), shipped);
    EXPECT_NE(handheld->OwnMemory().Image().FindDocument("resources"), nullptr);  // the name file
  }

  // A file that is no handheld's: empty handhelds, and a sentence that names the file.
  QTemporaryDir folder;
  const std::string bad = folder.filePath(QStringLiteral("bad.vtb")).toStdString();
  std::FILE* file = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("not a handheld", file);
  std::fclose(file);
  for (const std::string& path : {bad, bad + ".missing"}) {
    error.clear();
    made = MakeSimulatedHandhelds(1, path, &error);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    McsStoreLock lock;
    EXPECT_TRUE(VariablesOf(made->handhelds[0]->OwnMemory().Image()).empty());
  }

  // Through the environment, as the program starts them.
  ASSERT_EQ(::setenv("TLX_SIMULATED_HANDHELDS", "1", 1), 0);
  ASSERT_EQ(::setenv("TLX_SIMULATED_IMAGE", ExampleFile().c_str(), 1), 0);
  std::unique_ptr<HandheldDevices> devices = HandheldDevices::FromEnvironment(folder.path().toStdString() + "/none.ini");
  ::unsetenv("TLX_SIMULATED_HANDHELDS");
  ::unsetenv("TLX_SIMULATED_IMAGE");
  ASSERT_NE(devices->Simulated(), nullptr);
  McsStoreLock lock;
  EXPECT_EQ(VariablesOf(devices->Simulated()->handhelds.at(0)->OwnMemory().Image()), shipped);
}

}}  // namespace
