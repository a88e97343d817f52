/*
 * Tests how VM arguments are parsed into the shared flag table. It covers the +Name, -Name and
 * =NameValue flag forms, the class path, -D properties, the 255-character limit, size texts with K
 * and M suffixes, the range-checked compiler setters, and the table's order and types. Every case
 * writes the shared flags. SetUp therefore starts from the defaults, and TearDown restores the
 * flags from before the test and clears the class path.
 */
#include "vm/core/startup/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vm/core/startup/vm_flags.h"

namespace options_test {

namespace {

// The flags as a run starts with them (earlier cases of the program, a VM
// run's heap sizing among them, may have left others).
constexpr VmFlagValues kDefaults = {
#define VS_VM_FLAG_DEFAULT(type, name, value) value,
    VS_VM_FLAGS(VS_VM_FLAG_DEFAULT)
#undef VS_VM_FLAG_DEFAULT
};

class Options : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = vsVmFlags();
    vsVmFlags() = kDefaults;
  }
  void TearDown() override {
    vsVmFlags() = saved_;
    vsOptions_clearClassPath();
  }

  // Parses the words as the VM's arguments from the first one.
  static int32_t parse(std::vector<std::string> words) {
    // vsOptions_parse takes mutable char pointers. They point into words, a by-value copy that
    // outlives the call.
    std::vector<char*> args;
    for (std::string& w : words)
      args.push_back(w.data());
    return vsOptions_parse(static_cast<int32_t>(args.size()), args.data());
  }

  // The name must be in the table: the result of the lookup is dereferenced as it comes.
  static int32_t flag(const char* name) { return *vsFlags_find(name)->value; }

 private:
  VmFlagValues saved_;
};

struct FlagCase {
  const char* option;
  int32_t consumed;
  const char* flagName;  // null: no flag to check
  int32_t value;
};

TEST_F(Options, FlagForms) {
  // A bool flag refuses the = form and keeps its value, and so do JITControl_Flags and
  // RequisiteFreeMemoryToCompile in both forms. For = values, text after the number is ignored:
  // "12x" gives 12 and "12k5" gives 12 * 1024 = 12288. An unknown name, a bare "-" or "-7" returns
  // -1, and "Main" consumes nothing.
  const FlagCase cases[] = {
      {"+UseVerifier", 1, "UseVerifier", 1},
      {"-UseVerifier", 1, "UseVerifier", 0},
      {"-UseVerifier=x", 1, "UseVerifier", 0},
      {"+HeapCapacity", 1, "HeapCapacity", 1},
      {"=UseVerifier1", -1, "UseVerifier", 1},
      {"=HeapCapacityx", -1, "HeapCapacity", 1048576},
      {"=HeapCapacity12x", 1, "HeapCapacity", 12},
      {"=HeapCapacity-5", 1, "HeapCapacity", -5},
      {"=HeapCapacity12k5", 1, "HeapCapacity", 12288},
      {"=HeapCapacity2M", 1, "HeapCapacity", 2097152},
      {"=HeapCapacity64k", 1, "HeapCapacity", 65536},
      {"=JITControl_Flags5", -1, "JITControl_Flags", 0},
      {"+JITControl_Flags", -1, "JITControl_Flags", 0},
      {"=RequisiteFreeMemoryToCompile5", -1, "RequisiteFreeMemoryToCompile", 65536},
      {"+RequisiteFreeMemoryToCompile", -1, "RequisiteFreeMemoryToCompile", 65536},
      {"+NoSuchFlag", -1, nullptr, 0},
      {"-", -1, nullptr, 0},
      {"-7", -1, nullptr, 0},
      {"-int", 1, "UseCompiler", 0},
      {"Main", 0, nullptr, 0},
  };
  // SetUp and TearDown run again around each case, so every case starts from the defaults.
  for (const FlagCase& c : cases) {
    SetUp();
    EXPECT_EQ(parse({c.option}), c.consumed) << c.option;
    if (c.flagName != nullptr) {
      EXPECT_EQ(flag(c.flagName), c.value) << c.option;
    }
    TearDown();
  }
}

TEST_F(Options, CompSetsBothCompilerFlags) {
  EXPECT_EQ(parse({"-comp"}), 1);
  EXPECT_EQ(flag("UseCompiler"), 1);
  EXPECT_EQ(flag("MixedMode"), 0);
}

TEST_F(Options, ClassPathNeedsItsValue) {
  // Without its value, -cp fails and no class path is set.
  EXPECT_EQ(parse({"-cp"}), -1);
  EXPECT_EQ(vsOptions_classPath(), nullptr);
  EXPECT_EQ(parse({"-cp", "a.jar;b.jar", "Main"}), 2);
  EXPECT_STREQ(vsOptions_classPath(), "a.jar;b.jar");
  EXPECT_EQ(parse({"-classpath", "c.jar"}), 2);
  EXPECT_STREQ(vsOptions_classPath(), "c.jar");
  // A 1025-character value is refused.
  EXPECT_EQ(parse({"-cp", std::string(1025, 'x')}), -1);
  vsOptions_clearClassPath();
  EXPECT_EQ(vsOptions_classPath(), nullptr);
}

TEST_F(Options, PropertyOptionsConsumeOneAndLeaveTheArgumentsAlone) {
  // Each form consumes one word and leaves every byte of the argument, terminator included,
  // unchanged.
  for (const char* text : {"-Dkey=value", "-Dkey", "-D", "-D=v", "-Da=b=c"}) {
    char arg[32];
    std::strcpy(arg, text);
    char* args[] = {arg, nullptr};
    EXPECT_EQ(vsOptions_parse(1, args), 1) << text;
    EXPECT_EQ(std::memcmp(arg, text, std::strlen(text) + 1), 0) << text;
  }
  // A key or value of 256 characters is refused; 255 of each is accepted.
  EXPECT_EQ(parse({"-D" + std::string(256, 'n') + "=v"}), -1);
  EXPECT_EQ(parse({"-Dn=" + std::string(256, 'v')}), -1);
  EXPECT_EQ(parse({"-D" + std::string(255, 'n') + "=" + std::string(255, 'v')}), 1);
}

TEST_F(Options, TextsLongerThan255AreRefused) {
  EXPECT_EQ(parse({"+" + std::string(256, 'a')}), -1);
  // The refused value leaves HeapCapacity at its default.
  EXPECT_EQ(parse({"=HeapCapacity" + std::string(256, '1')}), -1);
  EXPECT_EQ(flag("HeapCapacity"), 1048576);
  // Here the value text is 255 characters and is accepted; the leading zeros still give 7.
  EXPECT_EQ(parse({"=HeapCapacity" + std::string(254, '0') + "7"}), 1);
  EXPECT_EQ(flag("HeapCapacity"), 7);
}

TEST_F(Options, NoArgumentsIsNotAnOption) { EXPECT_EQ(vsOptions_parse(0, nullptr), 0); }

struct SizeCase {
  const char* text;
  int32_t ok;
  int32_t value;
};

TEST(OptionSize, Values) {
  // K and M count 1024 and 1048576, in either case. "4294967295" wraps to -1 in 32 bits, while a
  // trailing letter other than a suffix, a doubled or trailing sign, or empty text gives 0.
  const SizeCase cases[] = {
      {"12", 1, 12},   {"-5", 1, -5},          {"7K", 1, 7168},  {"1m", 1, 1048576},
      {"12k5", 1, 12288}, {"k", 0, 0},         {"--5", 0, 0},    {"5-", 0, 0},
      {"-", 0, 0},     {"", 0, 0},             {"3x", 0, 0},     {"4294967295", 1, -1},
  };
  for (const SizeCase& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(vsOptions_parseSize(c.text, &value), c.ok) << c.text;
    if (c.ok == 1) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

struct RangeCase {
  int32_t (*setter)(int32_t);
  int32_t n;
  int32_t result;
};

TEST_F(Options, CompilerSettersCheckTheirRanges) {
  // InterpretationLogSize accepts 0 to 16, and the other two refuse negatives. A refused value
  // leaves the flag as it was, so the last accepted values remain.
  const RangeCase cases[] = {
      {vsJVM_setInterpretationLogSize, -1, -1}, {vsJVM_setInterpretationLogSize, 0, 0},
      {vsJVM_setInterpretationLogSize, 16, 0},  {vsJVM_setInterpretationLogSize, 17, -1},
      {vsJVM_setMaxMethodToCompile, -1, -1},    {vsJVM_setMaxMethodToCompile, 0, 0},
      {vsJVM_setMaxMethodToCompile, 6000, 0},   {vsJVM_setMinMethodToCompile, -1, -1},
      {vsJVM_setMinMethodToCompile, 0, 0},      {vsJVM_setMinMethodToCompile, 1000, 0},
  };
  for (const RangeCase& c : cases)
    EXPECT_EQ(c.setter(c.n), c.result) << c.n;
  EXPECT_EQ(flag("InterpretationLogSize"), 16);
  EXPECT_EQ(flag("MaxMethodToCompile"), 6000);
  EXPECT_EQ(flag("MinMethodToCompile"), 1000);
}

TEST_F(Options, FlagTableInOrderWithItsTypes) {
  const VmFlag* table = vsFlags_table();
  int n = 0;
  // Counts records up to the one with a null name.
  while (table[n].name != nullptr)
    ++n;
  EXPECT_EQ(n, kVmFlagCount);
  EXPECT_STREQ(table[0].name, "HeapCapacity");
  EXPECT_STREQ(table[kVmFlagCount - 1].name, "ImagePixelBudget");
  EXPECT_EQ(flag("ImagePixelBudget"), 16 << 20);
  EXPECT_STREQ(vsFlags_find("RequisiteFreeMemoryToCompile")->type, "size_t");
  EXPECT_STREQ(vsFlags_find("UseVerifier")->type, "bool");
  EXPECT_EQ(vsFlags_find("useVerifier"), nullptr);
#if defined(__arm__)
  EXPECT_EQ(flag("UseCompiler"), 1);  // compiled code runs
#else
  EXPECT_EQ(flag("UseCompiler"), 0);
#endif
  // setInt refuses a bool flag, but setBool writes an int flag.
  EXPECT_EQ(vsFlags_setInt("UseVerifier", 5), 0);
  EXPECT_EQ(vsFlags_setBool("StackSize", 1), 1);
  EXPECT_EQ(flag("StackSize"), 1);
}

}  // namespace

}  // namespace options_test
